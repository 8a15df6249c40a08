#pragma once
// The coroutine library under its standard name. The browser build's libc++ (Emscripten 3.1) still
// ships it only as <experimental/coroutine>; the compiler finds the types through either namespace.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
