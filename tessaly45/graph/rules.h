#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/impobj.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>
#include <string>
#include <vector>

class TevbConnectionComponentMember;

// The failure record of the process: a failing connection rule leaves its flag false and its
// failure code here, for the interface modules to explain why two connectors did not connect.
// Only a rule's test writes it.
class TevbLastError {
public:
    TevbLastError() = default;
    virtual ~TevbLastError();

    static bool getFlag();
    static void setFlag(bool flag);
    static int32_t getCode();
    static void setCode(int32_t code);
};

// A connection rule: an embedded record of a connector style's rule set that compares one
// property of two connectors. Before a rule is evaluated the may-connect test binds it: this
// rule to "mine" (its component) and the other style's rule of the same class to "theirs" (that
// rule's other component). The bindings are neither filed nor copied.
//
// DWG: version word, mode Int32; then the rule class's own version word.
// DXF: 100 "TevbRlRule", 170, 90 mode; then 100 with the rule class's name and 170.
class TevbRlRule : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbRlRule);

public:
    // 0 ignore (always allows), 1 never (always refuses), 2 test (compares).
    enum Mode : int32_t { kIgnore = 0, kNever = 1, kTest = 2 };

    TevbRlRule() = default;

    // The mode dispatch: ignore true, never false, test `test(other)`, anything else false.
    virtual bool evaluate(TevbRlRule* other);
    // Empty here; each rule class gives its display name.
    virtual void getDisplayName(std::string& out) const;
    virtual int32_t getMode() const { return mode_; }
    // No range test; a change marks the rule modified.
    virtual Zkad::ErrorStatus setMode(int32_t mode);
    // True here; each rule class compares its property of mine with theirs and, when it
    // refuses, leaves its failure code in the failure record.
    virtual bool test(TevbRlRule* other);

    Zkad::ErrorStatus setComponent(const TevbConnectionComponentMember* component);
    Zkad::ErrorStatus setOtherComponent(const TevbConnectionComponentMember* component);
    const TevbConnectionComponentMember* getComponent() const { return component_; }
    const TevbConnectionComponentMember* getOtherComponent() const { return otherComponent_; }

    // The base part, then (3 for a source that is not a rule) the mode; not the bindings.
    TEVB_DECLARE_FILED_LEVEL(30);

protected:
    TEVB_DECLARE_DXF_GROUPS();

    // A rule class's own level of the filing chain, after this class's level.
    Zkad::ErrorStatus dwgInClassLevel(ZkDbDwgFiler* filer, const ZkRxClass* cls);
    Zkad::ErrorStatus dwgOutClassLevel(ZkDbDwgFiler* filer) const;
    Zkad::ErrorStatus dxfInClassLevel(ZkDbDxfFiler* filer, const ZkRxClass* cls);
    Zkad::ErrorStatus dxfOutClassLevel(ZkDbDxfFiler* filer, const ZkRxClass* cls) const;
    // The shared frame of every rule class's test: other must be of exactly this rule's class
    // and both bindings set; the comparison decides; a refusal is recorded with the code.
    template <class Compare> bool testWith(TevbRlRule* other, int32_t failureCode, Compare cmp) {
        const TevbConnectionComponentMember* mine = component_;
        const TevbConnectionComponentMember* theirs =
            other && other->isA() == isA() ? other->otherComponent_ : nullptr;
        if (mine && theirs && cmp(*mine, *theirs)) return true;
        return refuse(failureCode);
    }

private:
    static bool refuse(int32_t failureCode);

    int32_t mode_ = kTest;
    const TevbConnectionComponentMember* component_ = nullptr;
    const TevbConnectionComponentMember* otherComponent_ = nullptr;
};

// The twelve rule classes: class, display-name string id, failure code. The order is the order
// in which `tevbCreateAllConnectorRules` makes them.
#define TEVB_RULE_CLASSES(X)                                                                       \
    X(TevbRlConnectionType, 230, -2)                                                               \
    X(TevbRlDomain, 426, -7)                                                                       \
    X(TevbRlSystem, 617, -5)                                                                       \
    X(TevbRlSystemType, 618, -5)                                                                   \
    X(TevbRlProfile, 475, -4)                                                                      \
    X(TevbRlStandardGeometry, 507, -1)                                                             \
    X(TevbRlExtendedGeometry, 431, -1)                                                             \
    X(TevbRlIntersectGeometry, 471, -1)                                                            \
    X(TevbRlDirection, 236, -3)                                                                    \
    X(TevbRlMaterial, 425, -21)                                                                    \
    X(TevbRlGauge, 424, -22)                                                                       \
    X(TevbRlFlow, 435, -6)

#define TEVB_DECLARE_RULE_CLASS(CLASS, DISPLAY_NAME_ID, FAILURE_CODE)                              \
    class CLASS : public TevbRlRule {                                                              \
        TEV_RX_DECLARE_MEMBERS(CLASS);                                                             \
                                                                                                   \
    public:                                                                                        \
        static constexpr int kDisplayNameId = DISPLAY_NAME_ID;                                     \
        static constexpr int32_t kFailureCode = FAILURE_CODE;                                      \
        static ZkRxObject* create();                                                               \
        void getDisplayName(std::string& out) const override;                                      \
        bool test(TevbRlRule* other) override;                                                     \
        Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;                               \
        Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;                        \
        Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;                               \
        Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;                        \
                                                                                                   \
        static bool compare(const TevbConnectionComponentMember& mine,                             \
                            const TevbConnectionComponentMember& theirs);                          \
    };
TEVB_RULE_CLASSES(TEVB_DECLARE_RULE_CLASS)
#undef TEVB_DECLARE_RULE_CLASS

// Appends one new rule of every rule class, in the order of the table above; the caller owns
// them.
void tevbCreateAllConnectorRules(std::vector<TevbRlRule*>& out);
