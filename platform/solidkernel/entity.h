#pragma once

#include "zk/ge/vector.h"

#include <memory>
#include <vector>

// Kernel entities: bodies and the topology inside them. A body owns its lumps, shells, faces,
// wires and edges; they are made when first asked for and stay valid until the body changes
// (a boolean, transform, sweep or deletion), as with any kernel. Edges made on their own
// (`api_mk_ed_line`, `api_mk_ed_ellipse`, silhouette edges) belong to the caller until they are
// deleted with `api_del_entity` or joined into a wire.

struct SkShape;     // the kernel's shape behind an entity
struct SkBodyCache; // a body's topology, built on demand
struct SkCurve;     // the kernel's curve behind an edge

class BODY;
class LUMP;
class SHELL;
class FACE;
class WIRE;
class EDGE;

enum sense_type { FORWARD = 0, REVERSED = 1 };

class ENTITY {
public:
    virtual ~ENTITY();
    ENTITY(const ENTITY&) = delete;
    ENTITY& operator=(const ENTITY&) = delete;

    virtual const char* type_name() const = 0;
    // The body this entity is part of; null for a body and for a free entity.
    BODY* owner() const { return owner_; }

    SkShape& rep() const { return *rep_; }

protected:
    explicit ENTITY(BODY* owner);

private:
    std::unique_ptr<SkShape> rep_;
    BODY* owner_;
};

// Curve kinds the callers tell apart.
enum curve_type {
    undefined_curve_type = 0,
    straight_type = 1,
    ellipse_type = 2,
    intcurve_type = 11
};

// The curve of an edge, parametrised as the edge is (start_param() to end_param()).
class curve {
public:
    explicit curve(std::unique_ptr<SkCurve> rep);
    ~curve();
    curve(const curve&) = delete;
    curve& operator=(const curve&) = delete;

    curve_type type() const;
    // For an ellipse (a circle has ratio 1): centre, unit normal, major axis (length = major
    // radius) and the ratio of minor to major radius.
    ZkGePoint3d centre() const;
    ZkGeVector3d normal() const;
    ZkGeVector3d major_axis() const;
    double radius_ratio() const;

    bool periodic() const;
    // The point at parameter t; the derivatives when asked for. False when the curve cannot be
    // evaluated there.
    bool eval(double t, ZkGePoint3d& position, ZkGeVector3d* first = nullptr,
              ZkGeVector3d* second = nullptr) const;
    ZkGePoint3d eval_position(double t) const;

    SkCurve& rep() const { return *rep_; }

private:
    std::unique_ptr<SkCurve> rep_;
};

class BODY : public ENTITY {
public:
    BODY();
    ~BODY() override;
    const char* type_name() const override;

    LUMP* lump() const; // first lump; null for wire bodies and empty bodies
    WIRE* wire() const; // first wire of the body's loose edges; null when it has none
    bool empty() const; // no lumps and no wires

    // Drops the cached topology after the shape changed; pointers to it become invalid.
    void invalidate();
    SkBodyCache& cache() const;

private:
    mutable std::unique_ptr<SkBodyCache> cache_;
};

// A connected solid, or the faces of a sheet.
class LUMP : public ENTITY {
public:
    explicit LUMP(BODY* owner);
    const char* type_name() const override;
    LUMP* next() const { return next_; }
    SHELL* shell() const { return shell_; }

private:
    friend struct SkBodyCache;
    LUMP* next_ = nullptr;
    SHELL* shell_ = nullptr;
};

class SHELL : public ENTITY {
public:
    explicit SHELL(BODY* owner);
    const char* type_name() const override;
    SHELL* next() const { return next_; }
    FACE* face() const { return face_; }

private:
    friend struct SkBodyCache;
    SHELL* next_ = nullptr;
    FACE* face_ = nullptr;
};

class FACE : public ENTITY {
public:
    explicit FACE(BODY* owner);
    const char* type_name() const override;
    FACE* next() const { return next_; }

    // REVERSED when the face's outward side is opposite its surface's normal.
    sense_type sense() const;
    bool planar() const;
    // The outward unit normal at the surface point nearest `near`; false when the face has no
    // surface or the normal is undefined there.
    bool normal_at(const ZkGePoint3d& near, ZkGeVector3d& unit_normal) const;

private:
    friend struct SkBodyCache;
    FACE* next_ = nullptr;
};

// A chain of connected edges that bound no face.
class WIRE : public ENTITY {
public:
    explicit WIRE(BODY* owner);
    const char* type_name() const override;
    WIRE* next() const { return next_; }

private:
    friend struct SkBodyCache;
    WIRE* next_ = nullptr;
};

class EDGE : public ENTITY {
public:
    explicit EDGE(BODY* owner);
    ~EDGE() override;
    const char* type_name() const override;

    // Edges run along their curve's parameter: the sense is always FORWARD.
    sense_type sense() const { return FORWARD; }
    double start_param() const;
    double end_param() const;
    ZkGePoint3d start_pos() const;
    ZkGePoint3d end_pos() const;
    // The edge's curve; null for an edge without geometry.
    const curve* geometry() const;
    // The faces on either side (null where there is none); both null for a loose edge.
    void faces(FACE*& first, FACE*& second) const;

private:
    mutable std::unique_ptr<curve> curve_;
};

bool is_linear_edge(const EDGE* edge);
bool is_circular_edge(const EDGE* edge);
bool is_curve_edge(const EDGE* edge);
bool is_closed_curve(const EDGE* edge);
bool is_solid_body(const BODY* body);

// A list of entities that does not own them. Removing an entry leaves a hole, so indexes stay
// valid while a list is walked: `count` counts holes, `iteration_count` does not, and the
// entry of a hole reads null.
class ENTITY_LIST {
public:
    int add(ENTITY* entity);          // its index; an entity already listed keeps its index
    int remove(const ENTITY* entity); // its index, or -1 when not listed
    int lookup(const ENTITY* entity) const;
    int count() const { return static_cast<int>(items_.size()); }
    int iteration_count() const;
    ENTITY* operator[](int index) const;
    void clear() { items_.clear(); }

private:
    std::vector<ENTITY*> items_;
};

// An axis-aligned box; empty until a point is added.
class box {
public:
    box() = default;
    box(const ZkGePoint3d& low, const ZkGePoint3d& high);
    bool empty() const { return empty_; }
    const ZkGePoint3d& low() const { return low_; }
    const ZkGePoint3d& high() const { return high_; }
    // The box scaled about its centre.
    box scaled(double factor) const;

private:
    ZkGePoint3d low_, high_;
    bool empty_ = true;
};

box get_body_box(const BODY* body);
