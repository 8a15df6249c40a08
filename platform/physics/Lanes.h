#pragma once
// A small wide-float type for the solver's lane loops: F1 (one float), F4 (SSE2) and F8 (AVX), each
// with the same handful of inline operations, so a pass is written once as a template over the width.
// Every operation is a single IEEE operation per lane and no width fuses a multiply into an add, so all
// widths give the same bits. Masks are floats with all bits set (true) or none (false).
//
// F8 needs AVX: its functions carry the target attribute and may only be called from code compiled for
// AVX (see SolverLanesAvx.cpp), which runs only after the processor has been asked.
#include <cstdint>
#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#define TU_PHYSICS_HAS_SSE 1
#endif
#if defined(__x86_64__)
#define TU_PHYSICS_HAS_AVX 1
#endif

namespace tu::physics::lanes {
// Internal linkage throughout: the AVX file compiles these too, and its copies must never be picked
// by the linker for code that runs on a processor without AVX.
namespace {

// --- one lane: plain floats, the reference the vector widths must match bit for bit
struct F1 {
    static constexpr int N = 1;
    float v;
};

inline F1 Load(F1, const float* p) {
    return {p[0]};
}
inline void Store(float* p, F1 a) {
    p[0] = a.v;
}
inline F1 Set(F1, float s) {
    return {s};
}
inline F1 Gather(F1, const float* v, const int32_t* i) {
    return {v[i[0]]};
}
inline F1 operator+(F1 a, F1 b) {
    return {a.v + b.v};
}
inline F1 operator-(F1 a, F1 b) {
    return {a.v - b.v};
}
inline F1 operator*(F1 a, F1 b) {
    return {a.v * b.v};
}
inline F1 operator/(F1 a, F1 b) {
    return {a.v / b.v};
}
inline F1 Sqrt(F1 a) {
    return {__builtin_sqrtf(a.v)};
}
// As SSE's maxps and minps: the second operand unless the comparison holds.
inline F1 Max(F1 a, F1 b) {
    return {a.v > b.v ? a.v : b.v};
}
inline F1 Min(F1 a, F1 b) {
    return {a.v < b.v ? a.v : b.v};
}
inline F1 Mask(bool m) {
    return {__builtin_bit_cast(float, m ? 0xFFFFFFFFu : 0u)};
}
inline F1 Less(F1 a, F1 b) {
    return Mask(a.v < b.v);
}
inline F1 LessEqual(F1 a, F1 b) {
    return Mask(a.v <= b.v);
}
inline F1 Greater(F1 a, F1 b) {
    return Mask(a.v > b.v);
}
inline F1 GreaterEqual(F1 a, F1 b) {
    return Mask(a.v >= b.v);
}
inline F1 And(F1 a, F1 b) {
    return {__builtin_bit_cast(float, __builtin_bit_cast(uint32_t, a.v) & __builtin_bit_cast(uint32_t, b.v))};
}
// ~a & b.
inline F1 AndNot(F1 a, F1 b) {
    return {
        __builtin_bit_cast(float, ~__builtin_bit_cast(uint32_t, a.v) & __builtin_bit_cast(uint32_t, b.v))};
}
inline F1 Or(F1 a, F1 b) {
    return {__builtin_bit_cast(float, __builtin_bit_cast(uint32_t, a.v) | __builtin_bit_cast(uint32_t, b.v))};
}
// One bit per lane, from the lane's sign bit.
inline int Bits(F1 m) {
    return int(__builtin_bit_cast(uint32_t, m.v) >> 31);
}

#if defined(TU_PHYSICS_HAS_SSE)
// --- four lanes, SSE2 (every x86-64 processor has it)
struct F4 {
    static constexpr int N = 4;
    __m128 v;
};

inline F4 Load(F4, const float* p) {
    return {_mm_loadu_ps(p)};
}
inline void Store(float* p, F4 a) {
    _mm_storeu_ps(p, a.v);
}
inline F4 Set(F4, float s) {
    return {_mm_set1_ps(s)};
}
inline F4 Gather(F4, const float* v, const int32_t* i) {
    return {_mm_setr_ps(v[i[0]], v[i[1]], v[i[2]], v[i[3]])};
}
inline F4 operator+(F4 a, F4 b) {
    return {_mm_add_ps(a.v, b.v)};
}
inline F4 operator-(F4 a, F4 b) {
    return {_mm_sub_ps(a.v, b.v)};
}
inline F4 operator*(F4 a, F4 b) {
    return {_mm_mul_ps(a.v, b.v)};
}
inline F4 operator/(F4 a, F4 b) {
    return {_mm_div_ps(a.v, b.v)};
}
inline F4 Sqrt(F4 a) {
    return {_mm_sqrt_ps(a.v)};
}
inline F4 Max(F4 a, F4 b) {
    return {_mm_max_ps(a.v, b.v)};
}
inline F4 Min(F4 a, F4 b) {
    return {_mm_min_ps(a.v, b.v)};
}
inline F4 Less(F4 a, F4 b) {
    return {_mm_cmplt_ps(a.v, b.v)};
}
inline F4 LessEqual(F4 a, F4 b) {
    return {_mm_cmple_ps(a.v, b.v)};
}
inline F4 Greater(F4 a, F4 b) {
    return {_mm_cmpgt_ps(a.v, b.v)};
}
inline F4 GreaterEqual(F4 a, F4 b) {
    return {_mm_cmpge_ps(a.v, b.v)};
}
inline F4 And(F4 a, F4 b) {
    return {_mm_and_ps(a.v, b.v)};
}
inline F4 AndNot(F4 a, F4 b) {
    return {_mm_andnot_ps(a.v, b.v)};
}
inline F4 Or(F4 a, F4 b) {
    return {_mm_or_ps(a.v, b.v)};
}
inline int Bits(F4 m) {
    return _mm_movemask_ps(m.v);
}
#endif

#if defined(TU_PHYSICS_HAS_AVX)
// --- eight lanes, AVX (without FMA: the products are rounded before they are added, as above)
#define TU_AVX __attribute__((target("avx"))) inline
struct F8 {
    static constexpr int N = 8;
    __m256 v;
};

TU_AVX F8 Load(F8, const float* p) {
    return {_mm256_loadu_ps(p)};
}
TU_AVX void Store(float* p, F8 a) {
    _mm256_storeu_ps(p, a.v);
}
TU_AVX F8 Set(F8, float s) {
    return {_mm256_set1_ps(s)};
}
TU_AVX F8 Gather(F8, const float* v, const int32_t* i) {
    return {_mm256_setr_ps(v[i[0]], v[i[1]], v[i[2]], v[i[3]], v[i[4]], v[i[5]], v[i[6]], v[i[7]])};
}
TU_AVX F8 operator+(F8 a, F8 b) {
    return {_mm256_add_ps(a.v, b.v)};
}
TU_AVX F8 operator-(F8 a, F8 b) {
    return {_mm256_sub_ps(a.v, b.v)};
}
TU_AVX F8 operator*(F8 a, F8 b) {
    return {_mm256_mul_ps(a.v, b.v)};
}
TU_AVX F8 operator/(F8 a, F8 b) {
    return {_mm256_div_ps(a.v, b.v)};
}
TU_AVX F8 Sqrt(F8 a) {
    return {_mm256_sqrt_ps(a.v)};
}
TU_AVX F8 Max(F8 a, F8 b) {
    return {_mm256_max_ps(a.v, b.v)};
}
TU_AVX F8 Min(F8 a, F8 b) {
    return {_mm256_min_ps(a.v, b.v)};
}
// Ordered, signalling compares: the same answers as SSE's cmplt, cmple, cmpgt and cmpge.
TU_AVX F8 Less(F8 a, F8 b) {
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OS)};
}
TU_AVX F8 LessEqual(F8 a, F8 b) {
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OS)};
}
TU_AVX F8 Greater(F8 a, F8 b) {
    return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OS)};
}
TU_AVX F8 GreaterEqual(F8 a, F8 b) {
    return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OS)};
}
TU_AVX F8 And(F8 a, F8 b) {
    return {_mm256_and_ps(a.v, b.v)};
}
TU_AVX F8 AndNot(F8 a, F8 b) {
    return {_mm256_andnot_ps(a.v, b.v)};
}
TU_AVX F8 Or(F8 a, F8 b) {
    return {_mm256_or_ps(a.v, b.v)};
}
TU_AVX int Bits(F8 m) {
    return _mm256_movemask_ps(m.v);
}
#undef TU_AVX
#endif

}  // namespace
}  // namespace tu::physics::lanes
