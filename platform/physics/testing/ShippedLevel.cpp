/*
 * Turns a level's JSON file into colliders and ropes inside a solver that the caller owns, and
 * picks the file with the most rope particles from a directory. Both jobs read through the same
 * tolerant parser and particle count, so an unreadable file counts as zero particles and is passed
 * over or refused. Loading creates the floor first, then the rods, then each rope from its saved
 * particle state, and last moves that rope's attachments to their stored positions.
 */
#include "platform/physics/testing/ShippedLevel.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tu::physics::testing {
namespace {

using nlohmann::json;

// Layers of the rod template and the floor (the floor is the plane y = 0).
constexpr int kRodLayer = 8;
constexpr int kFloorLayer = 11;

// Parse errors do not throw: a file that won't open yields null and malformed text a discarded
// value, neither of which is an object.
json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return json();
    return json::parse(in, nullptr, false);
}

glm::vec3 Vec3(const json& v) {
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()};
}

glm::vec4 Vec4(const json& v) {
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>(), v.at(3).get<float>()};
}

glm::quat Quat(const json& v) {
    // Stored as x, y, z, w.
    return {v.at(3).get<float>(), v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()};
}

// Absent keys fall back to empty containers, so a rope without saved state adds zero.
size_t StoredParticles(const json& level) {
    size_t n = 0;
    if (!level.is_object() || !level.contains("Ropes")) return 0;
    for (const json& r : level["Ropes"])
        n += r.value("RopeSolverData", json::object()).value("Positions", json::array()).size();
    return n;
}

// Every array must be present, though it may be empty, because at() throws on a missing key;
// lengths are not compared here.
RopeSolverData ReadState(const json& d) {
    RopeSolverData s;
    for (const json& v : d.at("Positions")) s.Positions.push_back(Vec3(v));
    for (const json& v : d.at("RestPositions")) s.RestPositions.push_back(Vec4(v));
    for (const json& v : d.at("Orientations")) s.Orientations.push_back(Quat(v));
    for (const json& v : d.at("RestOrientations")) s.RestOrientations.push_back(Quat(v));
    for (const json& v : d.at("Velocities")) s.Velocities.push_back(Vec3(v));
    for (const json& v : d.at("AngularVelocities")) s.AngularVelocities.push_back(Vec3(v));
    for (const json& v : d.at("InvMasses")) s.InvMasses.push_back(v.get<float>());
    for (const json& v : d.at("InvRotationalMasses")) s.InvRotationalMasses.push_back(v.get<float>());
    for (const json& v : d.at("Phases")) s.Phases.push_back(v.get<int32_t>());
    for (const json& v : d.at("PrincipalRadii")) s.PrincipalRadii.push_back(Vec3(v));
    for (const json& v : d.at("Colors")) s.Colors.push_back(Vec4(v));
    return s;
}

}  // namespace

SolverSettings GameSettings() {
    SolverSettings s;
    s.substeps = 1;
    s.distanceIterations = 60;
    s.distanceRelaxation = 1.5f;
    s.collisionIterations = 30;
    s.collisionRelaxation = 2.0f;
    s.selfCollision = true;
    s.lateColliderContacts = true;
    return s;
}

std::filesystem::path HeaviestLevelFile(const std::filesystem::path& levelsDir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(levelsDir, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::filesystem::path best;
    size_t most = 0;
    for (const auto& f : files) {
        const size_t n = StoredParticles(ReadJson(f));
        // Strictly greater keeps the earliest of equals: counts 120, 300, 300 in sorted order pick
        // the second file. A file with zero particles never wins.
        if (n > most) most = n, best = f;
    }
    return best;
}

ShippedLevel LoadShippedLevel(Solver& solver, const std::filesystem::path& file) {
    ShippedLevel level;
    const json j = ReadJson(file);
    // Checked before the solver is touched, so a refused file adds nothing to it.
    if (!StoredParticles(j) || !j.contains("Rods")) return level;
    level.ground = solver.CreateCollider(ColliderSettings::Ground(kFloorLayer, 1000));
    for (const json& rod : j["Rods"]) {
        const glm::vec3 base = Vec3(rod.at("RodPosition"));
        level.rodBases.push_back(base);
        level.rods.push_back(solver.CreateCollider(
            ColliderSettings::Capsule(base, base + glm::vec3(0.0f, level.rodLength, 0.0f), level.rodRadius,
                                      kRodLayer, rod.value("RodName", 0))));
    }
    for (const json& r : j["Ropes"]) {
        RopeSettings rope;
        rope.startFromState = true;
        rope.initialState = ReadState(r.at("RopeSolverData"));
        const json& ends = r.at("RopeHandlePositions");
        std::vector<glm::vec3> handles;
        // The rope template pins its ends at evenly spaced control points of a straight blueprint.
        rope.blueprint.thickness =
            rope.initialState.PrincipalRadii.empty() ? 0.025f : rope.initialState.PrincipalRadii[0].x;
        // Three handles give control points at x = 0, 1 and 2 with attachments 0, 1 and 2, so
        // attachment i belongs to handle i.
        for (size_t i = 0; i < ends.size(); ++i) {
            handles.push_back(Vec3(ends[i]));
            rope.blueprint.path.push_back({float(i), 0.0f, 0.0f});
            rope.attachments.push_back({int(i)});
        }
        rope.userData = r.value("RopeIndex", 0);
        level.ropes.push_back(solver.CreateRope(rope));
        // Needs the id from CreateRope; the blueprint path holds only placeholder spacing, so the
        // real pin positions arrive here.
        for (size_t i = 0; i < handles.size(); ++i)
            solver.SetAttachmentTarget(level.ropes.back(), int(i), handles[i]);
        level.handles.push_back(std::move(handles));
    }
    level.name = file.stem().string();
    return level;
}

}  // namespace tu::physics::testing
