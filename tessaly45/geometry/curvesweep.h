#pragma once

#include "tessaly45/geometry/curve.h"
#include "tevbase/classrecord.h"
#include "tevbase/masselem.h"
#include "tevbase/profile.h"

#include <cstdint>
#include <memory>
#include <string>

// A profile carried along a line or arc path: the cross-section of a straight run, of each
// segment of a flexible run or custom fitting, and of the segments of a fitting definition.
// It holds the path (as the path curve does), a start and an optional end profile that it
// owns, each profile's rotation, justification and offset, two cut planes, two face normals
// and a word of flags; it answers where the profiles lie relative to the path and the box the
// swept profile fills. It builds no body itself.
//
// End rotation: a stored end rotation below -99 is unset and the end follows the start
// rotation. The setter stores every such value as exactly kTevbSweepUnsetRotation, so a stored
// value is either a rotation or the marker, and `reverse` exchanges the rotations only when the end
// one is set.
constexpr double kTevbSweepUnsetRotation = -100.0;
// Stored end rotations below this are unset.
constexpr double kTevbSweepUnsetRotationLimit = -99.0;

class TevbAcisBody;

class TevbGeCurveSweep : public TevImpMassElem {
    TEV_RX_DECLARE_MEMBERS(TevbGeCurveSweep);

public:
    // Bits of the flag word.
    enum Flags : uint32_t {
        kStartCut = 1u << 0,
        kEndCut = 1u << 1,
        kExplicitPlacement = 1u << 2,
        kFlagBit3 = 1u << 3,
        kStartConnection = 1u << 4,
        kEndConnection = 1u << 5,
        kFlagBit6 = 1u << 6, // no profile volume
        kStartMitre = 1u << 7,
        kEndMitre = 1u << 8,
        kFlagBit9 = 1u << 9, // part-local path
        kReversed = 1u << 10,
        kFlagBit11 = 1u << 11,
        kFlagBit12 = 1u << 12,
        kStartIntersectionCut = 1u << 13,
        kEndIntersectionCut = 1u << 14,
        kFlagBit15 = 1u << 15,
        kFlagBit16 = 1u << 16,
        kFlagBit17 = 1u << 17,
        kFlagBit18 = 1u << 18,
        kFlagBit19 = 1u << 19,
        kFlagBit20 = 1u << 20,
        kFlagBit21 = 1u << 21,
        kFlagBit22 = 1u << 22,
        kFlagBit23 = 1u << 23,
    };
    static constexpr uint32_t kDefaultFlags = kStartMitre | kEndMitre;
    // Justification codes: a point of the profile's extents that lies on the path. Rows top,
    // middle, bottom; within a row x at the maximum, the middle, the minimum.
    static constexpr int kJustifyNone = 0;
    static constexpr int kJustifyCenter = 5;

    TevbGeCurveSweep() = default;
    ~TevbGeCurveSweep() override;

    const TevbPathData& path() const { return path_; }
    uint32_t flags() const { return flags_; }

    // Path. Every change refreshes the element, except the kind.
    TEVB_DECLARE_PATH_ACCESSORS(getArcCenter, setArcCenter, getArcRadius, setArcRadius, getArcAngle,
                                setArcAngle);
    bool isReversed() const { return (flags_ & kReversed) != 0; }
    // Always marks the object modified and refreshes.
    Zkad::ErrorStatus setReversed(bool on);
    // As the path curve's: the sweep takes a line segment or circular arc (curve becomes
    // null); 3 for any other curve, which the caller keeps.
    Zkad::ErrorStatus setPathFromCurve(std::unique_ptr<ZkGeCurve3d>& curve, const ZkGeVector3d& up);

    // Profiles. The sweep owns them; a profile it takes gets the lower-left corner of its
    // extents as its insertion point.
    TevProfile* getStartProfile() const { return startProfile_.get(); }
    // The end profile, or the start profile when there is none.
    TevProfile* getEndProfile() const;
    bool hasEndProfile() const { return endProfile_ != nullptr; }
    // 15 for a null profile (clearing goes through the definition setters with a null id).
    Zkad::ErrorStatus setStartProfile(std::unique_ptr<TevProfile> profile);
    Zkad::ErrorStatus setEndProfile(std::unique_ptr<TevProfile> profile);
    // A copy of the definition's profile; the null id removes the profile; another id that does
    // not open as a profile definition changes nothing. 0.
    Zkad::ErrorStatus setStartProfileFromDef(const ZkDbObjectId& profileDefId);
    Zkad::ErrorStatus setEndProfileFromDef(const ZkDbObjectId& profileDefId);

    double getStartRotation() const { return startRotation_; }
    Zkad::ErrorStatus setStartRotation(double rotation);
    // The start rotation while the end one is unset.
    double getEndRotation() const;
    // A value below -99 unsets the end rotation (stored as kTevbSweepUnsetRotation).
    Zkad::ErrorStatus setEndRotation(double rotation);
    double storedEndRotation() const { return endRotation_; }
    bool isEndRotationUnset() const { return endRotation_ < kTevbSweepUnsetRotationLimit; }

    double getStartJustificationSize() const { return startJustSize_; }
    Zkad::ErrorStatus setStartJustificationSize(double size);
    double getEndJustificationSize() const { return endJustSize_; }
    Zkad::ErrorStatus setEndJustificationSize(double size);
    const ZkGeVector2d& getStartOffset() const { return startOffset_; }
    // Always marks the object modified and refreshes.
    Zkad::ErrorStatus setStartOffset(const ZkGeVector2d& offset);
    const ZkGeVector2d& getEndOffset() const { return endOffset_; }
    Zkad::ErrorStatus setEndOffset(const ZkGeVector2d& offset);
    // Stored without a modification mark or refresh.
    int getStartJustification() const { return startJust_; }
    Zkad::ErrorStatus setStartJustification(int code);
    int getEndJustification() const { return endJust_; }
    Zkad::ErrorStatus setEndJustification(int code);

    // Cuts and faces. Cut normals are stored normalised (the zero vector, unset, as it is);
    // face normals are normalised and cleaned of components below 1e-8.
    const ZkGeVector3d& getStartCutNormal() const { return startCutNormal_; }
    Zkad::ErrorStatus setStartCutNormal(const ZkGeVector3d& normal);
    const ZkGeVector3d& getEndCutNormal() const { return endCutNormal_; }
    Zkad::ErrorStatus setEndCutNormal(const ZkGeVector3d& normal);
    double getStartCutOffset() const { return startCutOffset_; }
    Zkad::ErrorStatus setStartCutOffset(double offset);
    double getEndCutOffset() const { return endCutOffset_; }
    Zkad::ErrorStatus setEndCutOffset(double offset);
    const ZkGeVector3d& getStartFaceNormal() const { return startFaceNormal_; }
    Zkad::ErrorStatus setStartFaceNormal(const ZkGeVector3d& normal);
    const ZkGeVector3d& getEndFaceNormal() const { return endFaceNormal_; }
    Zkad::ErrorStatus setEndFaceNormal(const ZkGeVector3d& normal);

    // Flags: the setters set or clear their bit and touch nothing else.
#define TEVB_SWEEP_FLAG(GET, SET, BIT)                                                             \
    bool GET() const {                                                                             \
        return (flags_ & (BIT)) != 0;                                                              \
    }                                                                                              \
    void SET(bool on) {                                                                            \
        setBit(BIT, on);                                                                           \
    }
    TEVB_SWEEP_FLAG(isStartCut, setStartCut, kStartCut)
    TEVB_SWEEP_FLAG(isEndCut, setEndCut, kEndCut)
    TEVB_SWEEP_FLAG(isExplicitPlacement, setExplicitPlacement, kExplicitPlacement)
    TEVB_SWEEP_FLAG(isFlagBit3, setFlagBit3, kFlagBit3)
    TEVB_SWEEP_FLAG(isStartConnection, setStartConnection, kStartConnection)
    TEVB_SWEEP_FLAG(isEndConnection, setEndConnection, kEndConnection)
    TEVB_SWEEP_FLAG(isFlagBit6, setFlagBit6, kFlagBit6)
    TEVB_SWEEP_FLAG(isStartMitre, setStartMitre, kStartMitre)
    TEVB_SWEEP_FLAG(isEndMitre, setEndMitre, kEndMitre)
    TEVB_SWEEP_FLAG(isFlagBit9, setFlagBit9, kFlagBit9)
    TEVB_SWEEP_FLAG(isFlagBit11, setFlagBit11, kFlagBit11)
    TEVB_SWEEP_FLAG(isFlagBit12, setFlagBit12, kFlagBit12)
    TEVB_SWEEP_FLAG(isStartIntersectionCut, setStartIntersectionCut, kStartIntersectionCut)
    TEVB_SWEEP_FLAG(isEndIntersectionCut, setEndIntersectionCut, kEndIntersectionCut)
    TEVB_SWEEP_FLAG(isFlagBit15, setFlagBit15, kFlagBit15)
    TEVB_SWEEP_FLAG(isFlagBit16, setFlagBit16, kFlagBit16)
    TEVB_SWEEP_FLAG(isFlagBit17, setFlagBit17, kFlagBit17)
    TEVB_SWEEP_FLAG(isFlagBit18, setFlagBit18, kFlagBit18)
    TEVB_SWEEP_FLAG(isFlagBit19, setFlagBit19, kFlagBit19)
    TEVB_SWEEP_FLAG(isFlagBit20, setFlagBit20, kFlagBit20)
    TEVB_SWEEP_FLAG(isFlagBit21, setFlagBit21, kFlagBit21)
    TEVB_SWEEP_FLAG(isFlagBit22, setFlagBit22, kFlagBit22)
    TEVB_SWEEP_FLAG(isFlagBit23, setFlagBit23, kFlagBit23)
#undef TEVB_SWEEP_FLAG
    // Exchanges the start and end members of the pairs 0/1, 4/5, 7/8, 13/14 and 15/16.
    void swapEndFlags();

    // Path geometry, as the path curve's.
    virtual int reservedQuery() const {
        return 0;
    }
    virtual std::unique_ptr<ZkGeCurve3d> makeGeCurve() const;
    virtual ZkGePoint3d getCurveStartPoint() const;
    virtual ZkGePoint3d getCurveEndPoint() const;
    virtual ZkGePoint3d getCurveMidPoint() const;
    virtual double getLength() const;
    // The host line or arc of the made path curve with the curve (the path curve's answers):
    // null for a path of no kind. The second form reverses a reversed arc back first, so the
    // entity carries the stored normal; its index and second argument are not used (the path
    // is one curve).
    virtual std::unique_ptr<TevLayoutGeometry> getLayoutGeometry() const;
    virtual std::unique_ptr<TevLayoutGeometry> getLayoutGeometryAt(int32_t index,
                                                                   int32_t reserved) const;

    // Justification. The offset moves the code's point of the profile's extents onto the path;
    // code 0 leaves offset as it is. 3 for a code outside 0-9 or no profile.
    Zkad::ErrorStatus getJustificationOffset(const TevProfile* profile, int code,
                                             ZkGeVector2d& offset) const;
    Zkad::ErrorStatus getStartJustificationOffset(ZkGeVector2d& offset) const;
    // Of the end profile for the end code, or without one of the start profile for the start
    // code.
    Zkad::ErrorStatus getEndJustificationOffset(ZkGeVector2d& offset) const;
    // The placed start profile: profile is used when it holds curves, else replaced by a copy
    // of the start profile (3 without one); moved by the start justification offset and the
    // start offset.
    Zkad::ErrorStatus buildStartProfile(std::unique_ptr<TevProfile>& profile) const;
    // The placed end profile; see the class's description of the end.
    Zkad::ErrorStatus buildEndProfile(std::unique_ptr<TevProfile>& profile) const;
    // The justification vector of a code in the frame across the path at its start or end.
    // Codes 0 and 5 leave vector as it is; 3 outside 0-9 or without a profile.
    Zkad::ErrorStatus getJustificationVector(const TevProfile* profile, int code, bool atEnd,
                                             ZkGeVector3d& vector) const;
    // point + v, point - v and v, with v the justification vector of the start (end) profile
    // for code at the start (end). 3 without a profile or for an invalid code, output untouched.
    Zkad::ErrorStatus addStartJustification(int code, const ZkGePoint3d& point,
                                            ZkGePoint3d& result) const;
    Zkad::ErrorStatus subtractStartJustification(int code, const ZkGePoint3d& point,
                                                 ZkGePoint3d& result) const;
    Zkad::ErrorStatus getStartJustificationVector(int code, ZkGeVector3d& vector) const;
    Zkad::ErrorStatus addEndJustification(int code, const ZkGePoint3d& point,
                                          ZkGePoint3d& result) const;
    Zkad::ErrorStatus subtractEndJustification(int code, const ZkGePoint3d& point,
                                               ZkGePoint3d& result) const;
    Zkad::ErrorStatus getEndJustificationVector(int code, ZkGeVector3d& vector) const;

    // The display text of a code (empty outside 0-9), and the code of a text compared without
    // regard to case (-1 for none).
    static std::string getJustificationName(int code);
    static bool getJustificationName(int code, std::string& name);
    static int getJustificationCode(const std::string& name);
    static bool getJustificationCode(const std::string& name, int& code);

    // Unite the connector end body of the start (end) into the solid (tevbAddConnectorBody with
    // end index 0 or 1, the flag and the offset), built in the sweep's drawing or, for a sweep
    // that belongs to none, in the working drawing. The builder's status.
    Zkad::ErrorStatus addStartConnectorBody(TevbAcisBody* body, bool flag, double offset) const;
    Zkad::ErrorStatus addEndConnectorBody(TevbAcisBody* body, bool flag, double offset) const;

    // Turns the sweep end for end: the path runs the other way, the profiles, rotations,
    // justifications, offsets and cuts change ends. Face normals and flags stay.
    Zkad::ErrorStatus reverse();

    // The box the swept profile fills, in world coordinates.
    Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const override;
    // Resizes the profiles to the first two dimensions (kept ones from the start profile) and
    // sets the length from the third; 3 without a start profile or for a size too small.
    Zkad::ErrorStatus setSize(const ZkGeVector3d& size, unsigned keepMask) override;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override {
        return 31;
    }
    int getCurrentVersion() const override {
        return 45;
    }
    TEV_DECLARE_FILING();
    // The profiles' audits; then the path (tevbAuditPath), the rotations, justification sizes,
    // offsets, cut normals and offsets and face normals: each that is not finite is reported
    // and, when fixing, set to its default (the end rotation unset, vectors zero, numbers 0),
    // and the element is refreshed.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    void setBit(uint32_t bit, bool on) {
        flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
    }
    // Marks, stores and refreshes when the value differs.
    template <class T> Zkad::ErrorStatus setAndRefresh(T& field, const T& value);
    Zkad::ErrorStatus setFaceNormal(ZkGeVector3d& field, const ZkGeVector3d& value);
    Zkad::ErrorStatus takeProfile(std::unique_ptr<TevProfile>& slot,
                                  std::unique_ptr<TevProfile> profile);
    Zkad::ErrorStatus setProfileFromDef(std::unique_ptr<TevProfile>& slot, const ZkDbObjectId& id);
    // The box of the path alone, for a sweep without profile volume or whose placement failed.
    ZkGeBoundBlock3d pathOnlyBox(bool arcForm) const;
    // The box of a straight path's end sections as the body lays them.
    Zkad::ErrorStatus laidSectionsBox(ZkGeBoundBlock3d& block) const;

    std::unique_ptr<TevProfile> startProfile_;
    double startRotation_ = 0.0;
    double startJustSize_ = 0.0;
    ZkGeVector2d startOffset_;
    int startJust_ = kJustifyCenter;
    std::unique_ptr<TevProfile> endProfile_;
    double endRotation_ = kTevbSweepUnsetRotation;
    double endJustSize_ = 0.0;
    ZkGeVector2d endOffset_;
    int endJust_ = kJustifyCenter;
    ZkGeVector3d startCutNormal_;
    ZkGeVector3d endCutNormal_;
    double startCutOffset_ = 0.0;
    double endCutOffset_ = 0.0;
    uint32_t flags_ = kDefaultFlags;
    ZkGeVector3d startFaceNormal_;
    ZkGeVector3d endFaceNormal_;
    TevbPathData path_;
};
