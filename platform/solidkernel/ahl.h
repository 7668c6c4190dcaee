#pragma once

#include "solidkernel/entity.h"
#include "solidkernel/outcome.h"

#include <memory>
#include <vector>

// Hidden-line removal. An AHL object takes a view and bodies, computes which parts of the
// bodies' edges can be seen, and hands out one result edge per body edge with its segments.
// The outlines of curved faces (where a surface turns away from the viewer) come as extra result
// edges after each body's own.

// A stretch of an edge between two parameters of its curve.
class AHL_SEGMENT {
public:
    enum visibility_class { visible = 0, hidden = 1 };
    enum outline_class { not_outline = 0, on_outline = 1 };

    AHL_SEGMENT(double start, double end, int visibility, int outline)
        : start_(start), end_(end), visibility_(visibility), outline_(outline) {}
    double start_pt() const { return start_; }
    double end_pt() const { return end_; }
    // 0 visible, 1 hidden.
    int visibility() const { return visibility_; }
    // 1 where the edge bounds the body's outline in this view (one of its faces turned to the
    // viewer and the other away, or a face edge with only one face) and on outlines of curved
    // faces, else 0.
    int outline() const { return outline_; }

private:
    double start_, end_;
    int visibility_, outline_;
};

class AHL_EDGE {
public:
    AHL_EDGE(EDGE* edge, std::vector<AHL_SEGMENT> segments)
        : edge_(edge), segments_(std::move(segments)) {}
    // The body edge the segments lie on; for an outline of a curved face, a free edge along it
    // that the AHL owns (it lives as long as the AHL).
    EDGE* edge() const { return edge_; }
    const std::vector<AHL_SEGMENT>& segment_list() const { return segments_; }
    // Frees the segments early; the result edge itself lives until its AHL is destroyed.
    void release() {
        segments_.clear();
        segments_.shrink_to_fit();
    }

private:
    EDGE* edge_;
    std::vector<AHL_SEGMENT> segments_;
};

class AHL {
public:
    AHL();
    ~AHL();
    AHL(const AHL&) = delete;
    AHL& operator=(const AHL&) = delete;

    // Edges between faces that meet at less than `angle` (radians) are smooth and, with
    // `hide_smooth` set, left out of the results.
    void set_smooth_angle(double angle, int hide_smooth);
    void set_periodic_segments(int on);
    void set_outline(int on);
    // The view from `eye` towards `target`; with `perspective` the rays go to the eye point,
    // else they are parallel.
    void set_view(const ZkGePoint3d& eye, const ZkGePoint3d& target, bool perspective);
    // The bodies to draw; they hide one another. The AHL does not own them. They must outlive
    // the results.
    void set_bodies(int count, BODY* const bodies[]);

    outcome compute_hidden_line();
    // Result edges in body and edge order, each body's outlines after its edges; owned by this
    // AHL. Edges seen end-on (their projection is a point) give no result edge. A smooth edge is
    // kept where both its faces are seen edge-on, as the outline there.
    outcome get_hidden_line_results(std::vector<AHL_EDGE*>& edges);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
