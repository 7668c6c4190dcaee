#pragma once

// The kit's nodes and systems (internal to the library).

#include "dcm2d/backend.h"
#include "dcm2d/dcm2d.h"
#include "dcm2d/newton.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace dcm2d {
// A set of pointers in one flat table (open addressing, linear probing, at most half full).
// DCM_value asks it on every read of a variable by a residual callback, and one probe of an
// array costs far less than a lookup in a node-based set.
class PointerSet {
public:
    bool contains(const void* p) const {
        if (!p || p == kGone || slots_.empty()) return false;
        for (size_t i = home(p);; i = (i + 1) & mask_) {
            if (slots_[i] == p) return true;
            if (!slots_[i]) return false;
        }
    }
    void insert(const void* p) {
        if (!p || p == kGone || contains(p)) return;
        if ((used_ + 1) * 2 > slots_.size()) rehash();
        size_t i = home(p);
        while (slots_[i] && slots_[i] != kGone)
            i = (i + 1) & mask_;
        if (!slots_[i]) ++used_;
        slots_[i] = p;
        ++count_;
    }
    void erase(const void* p) {
        if (!p || p == kGone || slots_.empty()) return;
        for (size_t i = home(p); slots_[i]; i = (i + 1) & mask_)
            if (slots_[i] == p) {
                slots_[i] = kGone; // the probe sequences through it stay whole
                --count_;
                return;
            }
    }

private:
    static inline const void* const kGone = reinterpret_cast<const void*>(uintptr_t{1});

    size_t home(const void* p) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) * 0x9E3779B97F4A7C15ull) >>
                                   shift_);
    }
    // Room for four times the live pointers, erased ones dropped.
    void rehash() {
        int bits = 4;
        while ((size_t{1} << bits) < (count_ + 1) * 4)
            ++bits;
        std::vector<const void*> old(size_t{1} << bits, nullptr);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        shift_ = 64 - bits;
        used_ = count_ = 0;
        for (const void* p : old)
            if (p && p != kGone) insert(p);
    }

    std::vector<const void*> slots_;
    size_t mask_ = 0;
    int shift_ = 64;
    size_t used_ = 0;  // slots holding a pointer or kGone
    size_t count_ = 0; // live pointers
};

// What solving the variables and equations works in (evaluate.cpp).
struct VariableWork;
struct VariableWorkDeleter {
    void operator()(VariableWork* work) const;
};
} // namespace dcm2d

struct DCM_g_node {
    DCM_dimension_system* ds = nullptr;
    void* ag = nullptr;
    bool fixed = false;
    int status = G_UNKNOWN;
    bool hasAccumulated = false;
    double accumulated[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// Dimension and radius nodes share one shape; a radius node has one geometry.
struct DCM_d_node {
    DCM_dimension_system* ds = nullptr;
    void* ad = nullptr;
    bool radius = false;
    std::vector<DCM_g_node*> g;
    int status = D_UNKNOWN;
};
struct DCM_r_node : DCM_d_node {};

struct DCM_v_node {
    DCM_dimension_system* ds = nullptr;
    void* av = nullptr;
    double value = 0.0;
    bool started = false; // value read from the application at least once
    bool erased = false;  // erased during an evaluation (kept until it ends)
    int slot = -1;        // its place among the variables of the evaluation
};

struct DCM_e_node {
    DCM_dimension_system* ds = nullptr;
    void* ae = nullptr;
    bool linear = true;
    double constant = 0.0;
    std::vector<std::pair<DCM_v_node*, double>> vars;
};

struct DCM_dimension_system {
    double resolution = 1e-8;
    double size = 1000.0;
    std::unique_ptr<dcm2d::Backend> backend;
    // Nodes in the order they were added (evaluation order); the sets tell live nodes.
    std::vector<std::unique_ptr<DCM_g_node>> g;
    std::vector<std::unique_ptr<DCM_d_node>> d; // dimension and radius nodes
    std::vector<std::unique_ptr<DCM_v_node>> v;
    std::vector<std::unique_ptr<DCM_e_node>> e;
    std::unordered_set<const void*> live;
    // Nodes erased by a callback during an evaluation, freed when it ends.
    std::vector<std::unique_ptr<DCM_g_node>> deadG;
    std::vector<std::unique_ptr<DCM_d_node>> deadD;
    std::vector<std::unique_ptr<DCM_v_node>> deadV;
    std::vector<std::unique_ptr<DCM_e_node>> deadE;
    bool evaluating = false;
    int autodimMask[3] = {0, 0, 0};
    // The stages a sketch the solver did not finish is solved again in, from where it starts to
    // its answer, when evaluated (a drag step is never staged). At least 1: a stage of its own is
    // the first solve again.
    int solveStages = 32;
    // The geometry last solved in stages without an answer. Unfinished, a sketch keeps its
    // place, so evaluating it again unchanged gives the same problem: it is reported not solved
    // at the cost of one solve, not staged again.
    std::unique_ptr<dcm2d::Problem> unstageable;

    // The live variable nodes again, for DCM_value.
    dcm2d::PointerSet liveV;
    // The blocks the variables and equations were last solved by (used again while every
    // equation reads the same variables).
    dcm2d::NewtonPlanHolder equationPlan;
    // The arrays solving the variables and equations works in (kept between evaluations).
    std::unique_ptr<dcm2d::VariableWork, dcm2d::VariableWorkDeleter> variableWork;

    // While an equation's residual callback runs: the variable nodes the equation names
    // (kept until the evaluation ends, even when erased meanwhile), and whether the callback
    // read another one through DCM_value.
    const DCM_v_node* const* named = nullptr;
    size_t namedCount = 0;
    bool tracking = false, readOther = false;
    bool names(const DCM_v_node* v) const {
        for (size_t i = 0; i < namedCount; ++i)
            if (named[i] == v) return true;
        return false;
    }

    bool owns(const void* node) const { return node && live.count(node) != 0; }
    // A residual callback reads the same few variables over and over: the last two found live
    // are answered without a probe of the table (forgetting any node clears them).
    bool ownsVariable(const DCM_v_node* v) const {
        if (v && (v == recentV[0] || v == recentV[1])) return true;
        if (!liveV.contains(v)) return false;
        recentV[nextRecent] = v;
        nextRecent ^= 1;
        return true;
    }
    // Takes the node out of the live sets.
    void forget(const void* node) {
        live.erase(node);
        liveV.erase(node);
        recentV[0] = recentV[1] = nullptr;
    }
    mutable const DCM_v_node* recentV[2] = {nullptr, nullptr};
    mutable int nextRecent = 0;
};

namespace dcm2d {
// The installed callback table, or null.
const DCM_callbacks* callbacks();
// Evaluation (evaluate.cpp): moved geometries with their transforms (may be empty). A sketch the
// solver does not finish is solved again in `stages` stages (none: not again).
int evaluateSystem(DCM_dimension_system* ds, const std::vector<DCM_g_node*>& moved,
                   const std::vector<const double (*)[3]>& transforms, bool resetAccumulated,
                   int stages);
// Off by default: with it on, every relation reaches the backend as it stands (nothing held
// back as following from others, no line built on its own points, no angle of 0, 90 or 180
// degrees sent as a parallel or perpendicular, angles projected into the plane). For the
// benchmark's comparison.
void setPlainTranslation(bool plain);
bool plainTranslation();
// Off by default: with it on, the variables and equations are solved as one block instead of
// block by block. For the benchmark's comparison.
void setWholeEquations(bool whole);
// On by default: with it off, the blocks of the variables and equations are worked out anew on
// every evaluation, as when the equations changed since the last. For the benchmark.
void setEquationPlansKept(bool kept);
// Sets the system's solveStages (at least 1). For the tests, which need a sketch that stays
// unfinished.
void setSolveStages(DCM_dimension_system* ds, int stages);
// Solves the variables and equations; answers false when they cannot all be satisfied.
bool solveVariables(DCM_dimension_system* ds);
} // namespace dcm2d
