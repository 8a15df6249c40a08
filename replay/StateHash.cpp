/*
 * Reduces the running level to three SHA-256 digests, for slots, tangles and particles.
 * DigestLevel writes each part into bytes and hashes it; LevelDigest then gives a few bytes for
 * every frame or full hex text for the last one. Recorder and player share this code, so changing
 * what is hashed, or its order, makes existing replays differ.
 */
#include "replay/StateHash.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "puzzle/Path.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeContactManager.h"
#include "puzzle/RopeSolver.h"

namespace replay {

namespace {

void Sha256(const void* data, size_t size, unsigned char out[32]) {
    unsigned int len = 0;
    EVP_Digest(data, size, out, &len, EVP_sha256(), nullptr);
}

std::string Hex(const unsigned char d[32]) {
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) {
        s += hex[d[i] >> 4];
        s += hex[d[i] & 15];
    }
    return s;
}

// Appends the value's bytes as they lie in memory, so the digest depends on the machine's byte
// order.
template <class T>
void Put(std::vector<unsigned char>& out, T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

}  // namespace

FrameHash LevelDigest::Short() const {
    // Keeps one byte each of slots and tangles and two of particles: leading bytes 0xab and 0xcd
    // become 0xabcd.
    return {slots[0], tangles[0], uint16_t(particles[0] << 8 | particles[1])};
}

FinalHash LevelDigest::Full() const {
    return {Hex(slots), Hex(tangles), Hex(particles)};
}

LevelDigest DigestLevel() {
    LevelDigest d;
    GameManager* gm = GameManager::Instance;
    std::vector<unsigned char> slots, tangles;
    if (gm && gm->LevelManager) {
        for (const auto& rod : gm->LevelManager->Rods) {
            if (!rod || !rod->gameObject().activeInHierarchy()) continue;
            Put(slots, int32_t(rod->RodName));
            for (const Path& p : rod->Paths) {
                const Rope* rope = p.IsFull() ? p.GetRope() : nullptr;
                // An empty slot is written as -1 so that position counts: rope 3 then empty gives
                // 3, -1, not the same as -1, 3.
                Put(slots, int32_t(rope ? rope->RopeIndex : -1));
            }
        }
    }
    if (gm && gm->CollisionManager)
        for (int i : gm->CollisionManager->CollidingActors()) Put(tangles, int32_t(i));
    Sha256(slots.data(), slots.size(), d.slots);
    Sha256(tangles.data(), tangles.size(), d.tangles);
    RopeSolver* solver = gm && gm->Solver ? gm->Solver->GetComponent<RopeSolver>() : nullptr;
    if (solver) {
        auto positions = solver->solver().Positions();
        Sha256(positions.data(), positions.size_bytes(), d.particles);
    } else {
        // Without a solver the digest is that of empty input, so it still compares equal between
        // runs.
        Sha256(nullptr, 0, d.particles);
    }
    return d;
}

bool LevelSolved() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager) return false;
    bool any = false;
    for (const auto& rod : gm->LevelManager->Rods) {
        if (!rod || !rod->gameObject().activeInHierarchy()) continue;
        any = true;
        for (const Path& p : rod->Paths)
            if (p.IsFull()) {
                const Rope* rope = p.GetRope();
                if (!rope || !rope->IsFinished()) return false;
            }
    }
    // False when no rod is active, so a level not yet built does not count as won.
    return any;
}

}  // namespace replay
