/*
 * Owns one solid-kernel body through the pointer body_ and copies, replaces, transforms and
 * measures it. Operations that change or query the body first open a ZelcorKernelCall bracket,
 * then translate the kernel's outcome into a status. Replacing goes through deleteBody or hold,
 * both of which end in deleteEntity, while outcomeToStatus discards a half-made body and clears
 * its pointer. Host matrices reach the kernel by way of matrixToTransf, which refuses what a
 * uniform transform cannot express.
 */
#include "zelcor45/body/acisbody.h"

#include "zelcor45/body/kernelcall.h"

#include "solidkernel/api.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <cmath>

TEV_RX_DEFINE_TRANSIENT(ZelcorAcisBody, ZkRxObject)

// --- the call bracket ------------------------------------------------------------------------

ZelcorKernelCall::ZelcorKernelCall() : wasLogging_(application_logging_on()) {
    // The initializer has already saved the switch, so brackets can nest. With logging on, an
    // outer bracket saves true and one opened inside it by deleteEntity saves false; closing them
    // in reverse order gives off, then on again.
    api_logging(false);
}

// The facade keeps no roll-back history, so restoring the logging switch is all that closing
// the bracket has to do.
ZelcorKernelCall::~ZelcorKernelCall() {
    api_logging(wasLogging_);
}

// --- object and ownership ----------------------------------------------------------------------

ZelcorAcisBody::ZelcorAcisBody() = default;

ZelcorAcisBody::~ZelcorAcisBody() {
    deleteEntity(body_);
    body_ = nullptr;
}

// Takes ownership of the body. The old one is deleted first, so the argument must not be the body
// already held.
void ZelcorAcisBody::hold(BODY* body) {
    deleteEntity(body_);
    body_ = body;
}

ZkRxObject* ZelcorAcisBody::clone() const {
    ZelcorKernelCall call;
    auto* copy = new ZelcorAcisBody;
    if (!api_copy_body(body_, copy->body_).ok()) {
        // Deleting the wrapper also deletes whatever the failed copy may have left in its body_,
        // through the destructor.
        delete copy;
        return nullptr;
    }
    return copy;
}

Zkad::ErrorStatus ZelcorAcisBody::copyFrom(const ZkRxObject* other) {
    const ZelcorAcisBody* from = ZelcorAcisBody::cast(other);
    if (!from) return Zkad::eNotABodyWrapper;
    // Without this test deleteBody would destroy the source before it is copied.
    if (from == this) return Zkad::eOk;
    ZelcorKernelCall call;
    deleteBody();
    BODY* copy = nullptr;
    if (!api_copy_body(from->body_, copy).ok()) return outcomeToStatus(outcome(337), copy);
    body_ = copy;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorAcisBody::setBodyCopy(const BODY* body) {
    if (!body) return Zkad::eNotABodyWrapper;
    ZelcorKernelCall call;
    // The given body may be the held one: copy before deleting.
    BODY* copy = nullptr;
    const outcome result = api_copy_body(body, copy);
    // Runs even when the copy failed, so a failure leaves the wrapper empty instead of holding the
    // previous body.
    deleteBody();
    if (!result.ok()) return outcomeToStatus(result, copy);
    body_ = copy;
    return Zkad::eOk;
}

// The status is not eOk even though the body is gone, so the callers here ignore it and rely on
// body_ being null afterwards.
Zkad::ErrorStatus ZelcorAcisBody::deleteBody() {
    deleteEntity(body_);
    body_ = nullptr;
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus ZelcorAcisBody::cleanBody() {
    if (!body_) return Zkad::eOk;
    ZelcorKernelCall call;
    // body_ itself is passed as the partial body, which is how a failed clean deletes it and
    // empties the wrapper.
    return outcomeToStatus(api_clean_body(body_), body_);
}

Zkad::ErrorStatus ZelcorAcisBody::takeBody(ZkRxObject* other) {
    ZelcorAcisBody* from = ZelcorAcisBody::cast(other);
    if (!from) return Zkad::eNotABodyWrapper;
    if (from == this) return Zkad::eOk;
    deleteBody();
    body_ = from->body_;
    // Exactly one wrapper may hold the body; otherwise both destructors would delete it.
    from->body_ = nullptr;
    return Zkad::eOk;
}

// The argument is consumed on every path, so the caller must not use or delete it afterwards. It
// must not be the body held here, because that one is deleted before the merge; releaseBody gives
// it up first.
Zkad::ErrorStatus ZelcorAcisBody::adoptBody(BODY* body) {
    ZelcorKernelCall call;
    deleteBody();
    BODY* fresh = nullptr;
    if (!api_body(fresh).ok()) {
        deleteEntity(body);
        return outcomeToStatus(outcome(337), fresh);
    }
    const outcome merged = api_combine_body(body, fresh);
    if (!merged.ok()) {
        deleteEntity(body);
        return outcomeToStatus(merged, fresh);
    }
    body_ = fresh;
    return Zkad::eOk;
}

// --- transforms --------------------------------------------------------------------------------

Zkad::ErrorStatus ZelcorAcisBody::transformBy(const ZkGeMatrix3d& m) {
    // An empty wrapper has nothing to move; the kernel would be handed a null body.
    if (!body_) return Zkad::eNullObjectPointer;
    ZelcorKernelCall call;
    transf t;
    if (Zkad::ErrorStatus es = matrixToTransf(m, t); es != Zkad::eOk) return es;
    // A refusal here or in the next step keeps the body in the wrapper, unlike a failed clean.
    if (!api_apply_transf(body_, t).ok()) return Zkad::eTransformRefused;
    if (!api_change_body_trans(body_, nullptr, false).ok()) return Zkad::eTransformRefused;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorAcisBody::translateBy(const ZkGeVector3d& v) {
    if (!body_) return Zkad::eNullObjectPointer;
    ZelcorKernelCall call;
    return api_transform_entity(body_, translate_transf(v)).ok() ? Zkad::eOk : Zkad::eInvalidInput;
}

Zkad::ErrorStatus ZelcorAcisBody::rotateAboutAxis(const ZkGeLineSeg3d& axis, double angle) {
    if (!body_) return Zkad::eNullObjectPointer;
    ZelcorKernelCall call;
    const ZkGeVector3d direction = axis.endPoint() - axis.startPoint();
    return api_transform_entity(body_, rotate_transf(angle, direction)).ok() ? Zkad::eOk
                                                                             : Zkad::eInvalidInput;
}

Zkad::ErrorStatus ZelcorAcisBody::setSweepDirection(const ZkGeMatrix3d& m) {
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(origin, x, y, z);
    // For the identity matrix this is (0,0,1) - (0,1,0) = (0,-1,1), which normalizes to about
    // (0,-0.707,0.707).
    sweepDirection_ = z - y;
    if (sweepDirection_.length() < ZkGeContext::gTol.equalPoint()) return Zkad::eInvalidInput;
    sweepDirection_.normalize();
    return Zkad::eOk;
}

// --- queries -----------------------------------------------------------------------------------

double ZelcorAcisBody::getVolume() const {
    ZelcorKernelCall call;
    double volume = 0.0, accuracy = 0.0;
    ZkGePoint3d centroid;
    if (!api_body_mass_pr(body_, ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, 2, 0.1, volume,
                          centroid, accuracy)
             .ok())
        return 0.0;
    return volume;
}

Zkad::ErrorStatus ZelcorAcisBody::getCentroid(ZkGePoint3d&) const {
    return Zkad::eNotImplementedYet;
}

void ZelcorAcisBody::getVisibleLines(std::vector<std::vector<ZkGePoint3d>*>&,
                                     const ZkGeVector3d*) const {}

void ZelcorAcisBody::getHaloedLines(std::vector<std::vector<ZkGePoint3d>*>&,
                                    std::vector<std::vector<ZkGePoint3d>*>&, const ZkGeVector3d*,
                                    bool) const {}

bool ZelcorAcisBody::isSolid() const {
    if (!body_) return false;
    ZelcorKernelCall call;
    bool solid = false;
    // If the guarded call fails, the preset false stands as the answer.
    api_guarded([&] { solid = is_solid_body(body_); });
    return solid;
}

Zkad::ErrorStatus ZelcorAcisBody::getBoundingBox(ZkGeBoundBlock3d& block) const {
    if (!body_) return Zkad::eNullObjectPointer;
    ZelcorKernelCall call;
    box found;
    // The guard's own result is not looked at; the empty-box test below decides whether there is
    // something to report.
    api_guarded([&] { found = get_body_box(body_); });
    if (found.empty()) return Zkad::eInvalidInput;
    block.set(found.low(), found.high());
    return Zkad::eOk;
}

// --- kernel utilities --------------------------------------------------------------------------

Zkad::ErrorStatus ZelcorAcisBody::deleteEntity(ENTITY* entity) {
    // The pointer comes by value, so a caller that keeps its own copy has to clear it.
    if (!entity) return Zkad::eOk;
    ZelcorKernelCall call;
    api_del_entity(entity);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorAcisBody::outcomeToStatus(const outcome& result, BODY*& partial) {
    if (result.ok()) return Zkad::eOk;
    deleteEntity(partial);
    partial = nullptr;
    return Zkad::eKernelFailure;
}

// Uses the upper left 3x3 part alone, so translation has no influence. matrixToTransf needs just
// the sign: negative means the matrix mirrors.
double ZelcorAcisBody::determinant(const ZkGeMatrix3d& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// Reads a row-major 4x4 array, so entries of one column lie four apart: column 3, the translation,
// is m[3], m[7], m[11].
void ZelcorAcisBody::matrixColumn(double out[3], const double m[16], int i) {
    out[0] = m[i];
    out[1] = m[4 + i];
    out[2] = m[8 + i];
}

Zkad::ErrorStatus ZelcorAcisBody::matrixToTransf(const ZkGeMatrix3d& m, transf& t) {
    // A NaN would pass all the range tests below, since comparisons with it are false.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m(r, c))) return Zkad::eInvalidInput;
    const double* rows = &m.entry[0][0];
    double cx[3], cy[3], cz[3], co[3];
    matrixColumn(cx, rows, 0);
    matrixColumn(cy, rows, 1);
    matrixColumn(cz, rows, 2);
    matrixColumn(co, rows, 3);
    const ZkGeVector3d x(cx[0], cx[1], cx[2]), y(cy[0], cy[1], cy[2]), z(cz[0], cz[1], cz[2]);
    const double lx = x.length(), ly = y.length(), lz = z.length();
    const double s = lx + ly + lz;
    if (std::fabs(s) < 1e-10) return Zkad::eInvalidInput;
    const double k = s / 3.0;
    if (k <= 1e-13) return Zkad::eInvalidInput;
    // Sum of the relative deviations of the three axis lengths from their mean. Lengths 2, 2, 2
    // give k = 2 and d = 0; lengths 1, 1, 2 give k = 4/3 and d = 0.25 + 0.25 + 0.5 = 1, which is
    // refused. Passing also means no length is zero, so the divisions below are sound.
    const double d = std::fabs(k - lx) / k + std::fabs(k - ly) / k + std::fabs(k - lz) / k;
    if (d > 1e-10) return Zkad::eInvalidInput;
    // Only the x and y axes go in, at unit length. Scale and handedness are lost here and are put
    // back by the next two steps.
    t = coordinate_transf(ZkGePoint3d(co[0], co[1], co[2]), x / lx, y / ly);
    if (std::fabs(k - 1.0) > 1e-10) t = scale_transf(k) * t;
    // For diag(-1,1,1) the axes x = (-1,0,0) and y = (0,1,0) imply z = (0,0,-1), while the matrix
    // has (0,0,1); flipping local z restores it.
    if (determinant(m) < 0.0) t = reflect_transf(ZkGeVector3d(0, 0, 1)) * t;
    return Zkad::eOk;
}

WIRE* ZelcorAcisBody::wireOfBody(const BODY* body) {
    if (!body) return nullptr;
    WIRE* wire = nullptr;
    api_guarded([&] {
        // A body with a lump leaves wire null, and so does a failure inside the guard.
        if (!body->lump()) wire = body->wire();
    });
    return wire;
}
