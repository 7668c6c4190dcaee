#pragma once

#include "tevbase/impshell.h"
#include "tevbase/classrecord.h"
#include "tevbase/dbpair.h"
#include "tevbase/dict.h"
#include "tevbase/dictrecord.h"
#include "zelcor45/solving/solvernodes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZelcorEquation;
class ZelcorEquationLinear;
struct DCM_dimension_system;

// A named parameter: a record of the drawing's parameters dictionary with a value, a name and
// an expression over other parameters. It owns the equation built from the expression and,
// while held at its value, a fixing equation; its variable and equations live in the drawing's
// parameter system. A changed value is pushed to the object it drives (a dimension), whose work
// plane then solves again.
class TevbImpColParameter : public TevImpShell<TevbImpColParameter, TevImpDictRecord, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColParameter);

public:
    TevbImpColParameter();
    ~TevbImpColParameter() override;

    // Every field but the two equations; 3 for another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_DWG_WALK(TevbImpColParameter);
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;

    // The expression set: with `force` an equal text is parsed again and the old equation is
    // taken out of the drawing's parameter system even when this parameter is not registered.
    Zkad::ErrorStatus setExpressionText(const std::string& text, bool force);
    // The system of the drawing's parameter manager: always with `force`, else only when this
    // parameter is registered there.
    DCM_dimension_system* parameterSystem(bool force) const;
    // The value to the driven object, its work plane solved again.
    void pushToTarget() const;
    const ZelcorEquation* equation() const { return equation_.get(); }

#define TEV_OPS_FILE "zelcor45/objects/parameter.ops"
#include "tevbase/opsimp.inc"

private:
    template <class Fn> void inSession(Fn&& fn) const;

    ZkDbObjectId drivenObjectId_;
    double value_ = 0.0;
    std::string name_;
    std::string expression_;
    std::string note_;
    bool fixed_ = false;
    bool constantExpression_ = true;
    int32_t type_ = 0;
    int16_t subtype_ = -1;
    std::unique_ptr<ZelcorEquation> equation_;
    std::unique_ptr<ZelcorEquationLinear> fixingEquation_;
};

class TevbDbColParameter
    : public TevDbShell<TevbDbColParameter, TevDbDictRecord, TevbImpColParameter, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColParameter);

public:
    using TevDbShell::TevDbShell;
    static Zkad::ErrorStatus openInTransaction(TevbDbColParameter*& out, const ZkDbObjectId& id,
                                               ZkDb::OpenMode mode, bool openErased = false) {
        return openAndCastInTransaction(out, id, mode, openErased);
    }
    // Erasing takes the parameter out of its drawing's parameter manager; unerasing puts it
    // back.
    Zkad::ErrorStatus subErase(bool erasing) override;
    // The object the parameter depends on was erased (or unerased): the parameter follows it,
    // except while an undo restores the owner. result answers 2 after an erase, 3 after an
    // unerase, and is left as it was when nothing was done.
    virtual void ownerErased(ZkDbObject* owner, bool erasing, Zkad::ErrorStatus& result);

#define TEV_OPS_FILE "zelcor45/objects/parameter.ops"
#include "tevbase/opsdb.inc"
};

// The drawing's parameters dictionary "TEVB_COLPARAMETERS".
class TevbDictColParameters : public TevDict {
    TEV_RX_DECLARE_MEMBERS(TevbDictColParameters);

public:
    explicit TevbDictColParameters(ZkDbDatabase* db);
    // The first parameter in dictionary order of that type and subtype.
    virtual bool findByTypeAndSubtype(int32_t type, int16_t subtype, ZkDbObjectId& id) const;
    // Renames the parameter (its entry, name, type, subtype and note, and the name its driven
    // dimension shows) and rewrites every expression that uses the old name as a whole word.
    // True when an expression was rewritten.
    virtual bool renameParameter(const std::string& oldName, const std::string& newName,
                                 int32_t type, int16_t subtype, const std::string& note);
};

// Replaces every whole-word occurrence of `from` in `text` (a word: letters, digits and '_').
// True when something was replaced.
bool tevbReplaceWholeWord(std::string& text, const std::string& from, const std::string& to);

// The parameter manager of the parameter's drawing, reached for an open parameter.
void tevbEvaluateParameters(ZkDbDatabase* db);
void tevbAddParameter(TevbDbColParameter* parameter);
void tevbRemoveParameter(TevbDbColParameter* parameter);

// The parameter access over the drawings' parameters, installed while the module is loaded.
void zelcorInstallParameterAccess();
void zelcorRemoveParameterAccess();
