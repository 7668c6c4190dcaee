/*
 * Implements named parameters whose values come from expressions over one another and drive
 * dimensions and work planes. Setting an expression parses it, builds a linear or general equation
 * and, while the parameter is registered with its drawing's manager, puts that equation into the
 * shared parameter system. A new value travels the other way: setValue stores it, and pushToTarget
 * writes it to the driven object and has a dimension's work plane solve. The dictionary class
 * renames a parameter across the expressions that use it, and an access object at the end lets the
 * equation code read parameters through an interface.
 */
#include "zelcor45/objects/parameter.h"
#include "tevbase/samevalue.h"

#include "dcm2d/dcm2d.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/geo.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/modellimits.h"
#include "zelcor45/objects/workplaneref.h"
#include "zelcor45/objects/parametermanager.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/solving/equation.h"
#include "zelcor45/solving/equationparser.h"
#include "zelcor45/solving/parameteraccess.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/finite.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

TEV_RX_DEFINE_FILED(TevbImpColParameter, TevImpDictRecord, &TevbImpColParameter::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColParameter, TevDbDictRecord, &TevbDbColParameter::create)
TEV_RX_DEFINE_TRANSIENT(TevbDictColParameters, TevDict)

namespace {

constexpr const char* kParametersDictionary = "TEVB_COLPARAMETERS";

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a letter
// outside ASCII can be.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Angle parameters hold degrees; their dimensions radians.
bool isAngleType(int32_t type) {
    // setExpressionFromValue and pushToTarget both choose their unit conversion by this test, so a
    // further angle type has to be listed here to be converted in either direction.
    return type == 101 || type == 400;
}

// An implementation without a database object, or one whose object is in no database yet, gives
// null, and managerOf turns that into no manager.
ZkDbDatabase* databaseOf(const TevImpObj* imp) {
    ZkDbObject* owner = tevImpDbObject(imp);
    return owner ? owner->database() : nullptr;
}

ZkDbObjectId idOf(const TevImpObj* imp) {
    ZkDbObject* owner = tevImpDbObject(imp);
    return owner ? owner->objectId() : ZkDbObjectId();
}

// Null when there is no drawing or no frame access is installed. Callers take null as nothing to
// do.
ZelcorParameterManager* managerOf(ZkDbDatabase* db) {
    const ZelcorFrameAccess* access = zelcorFrameAccess();
    return db && access ? access->parameterManager(db) : nullptr;
}

// Takes the equation's node, when it has one, out of the system.
void eraseEquationNode(DCM_dimension_system* system, const ZelcorEquation* equation) {
    // An equation that never entered a system has a null node and is passed over, so callers need
    // not ask first whether it was added.
    if (system && equation && equation->solverNode())
        DCM_erase_e(system, static_cast<DCM_e_node*>(equation->solverNode()));
}

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

// Looks for `from` and accepts a hit only when no word character touches it on either side. With
// `from` "d" and `to` "dd", "d+d1" becomes "dd+d1": the first d is followed by '+', the second by
// '1', so the second stays.
bool tevbReplaceWholeWord(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return false;
    bool replaced = false;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        const size_t end = pos + from.size();
        const bool wordStart = pos == 0 || !isWordChar(text[pos - 1]);
        const bool wordEnd = end == text.size() || !isWordChar(text[end]);
        if (wordStart && wordEnd) {
            text.replace(pos, from.size(), to);
            // The search goes on behind the inserted text. Otherwise a `to` that contains `from`,
            // such as "dd" for "d", could be matched again inside its own replacement.
            pos += to.size();
            replaced = true;
        } else {
            pos = end;
        }
    }
    return replaced;
}

// ---- implementation ----

TevbImpColParameter::TevbImpColParameter() = default;
TevbImpColParameter::~TevbImpColParameter() = default;

// Brackets fn in the session's begin and end, so that changes to the parameter system fall inside
// one session step. A drawing without a session still gets fn run.
template <class Fn> void TevbImpColParameter::inSession(Fn&& fn) const {
    ZelcorSession* session = tevbGetSession(databaseOf(this));
    if (session) session->begin();
    fn();
    if (session) session->end();
}

Zkad::ErrorStatus TevbImpColParameter::copyFrom(const ZkRxObject* other) {
    TevImpDictRecord::copyFrom(other);
    const TevbImpColParameter* src = TevbImpColParameter::cast(other);
    if (!src) return Zkad::eInvalidInput;
    drivenObjectId_ = src->drivenObjectId_;
    value_ = src->value_;
    name_ = src->name_;
    expression_ = src->expression_;
    note_ = src->note_;
    fixed_ = src->fixed_;
    constantExpression_ = src->constantExpression_;
    type_ = src->type_;
    subtype_ = src->subtype_;
    return Zkad::eOk;
}

// One body serves reading and writing, so the order of these calls is the record's layout: a field
// moved here no longer lines up with drawings already written.
template <class Self, class Io> Zkad::ErrorStatus TevbImpColParameter::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.drivenObjectId_);
    io.real(self.value_);
    io.flag(self.fixed_);
    // Where the flag is not in the record, the setExpressionText call at the end of dwgInFields
    // works it out again from a stored expression that parses.
    if (!io.above(33)) io.flag(self.constantExpression_);
    io.int16As(self.type_);
    io.int16(self.subtype_);
    io.text(self.name_);
    io.text(self.expression_);
    io.text(self.note_);
    if constexpr (Io::isReading()) {
        // Old records carried their equations; they are rebuilt from the expression.
        if (!io.above(33)) {
            bool has = false;
            io.flag(has);
            // Read into a temporary only to move the filer past the stored equation; skipping the
            // read would leave the filer in the middle of it for whatever is read next.
            if (has && io.status() == Zkad::eOk) ZelcorEquationLinear().dwgInFields(io.filer());
            io.flag(has);
            if (has && io.status() == Zkad::eOk) {
                int16_t kind = 0;
                // The second equation may be of either form, and the number before it tells which
                // layout has to be read over.
                io.int16(kind);
                if (kind != 0)
                    ZelcorEquationNonlinear().dwgInFields(io.filer());
                else
                    ZelcorEquationLinear().dwgInFields(io.filer());
            }
        }
    }
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColParameter)

// The equation is rebuilt from the expression read. An expression that does not parse (yet:
// the parameters it names may come later in the file) keeps its text and has no equation until
// it parses.
Zkad::ErrorStatus TevbImpColParameter::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es =
        tevDwgInLevel<TevImpDictRecord>(this, TevbImpColParameter::desc(), filer);
    if (es != Zkad::eOk) return es;
    // Only a read from a file asks the manager for a rebuild. A read through another filer, such
    // as an undo's, leaves that mark alone.
    if (filer->filerType() == ZkDb::kFileFiler)
        if (ZelcorParameterManager* m = managerOf(databaseOf(this))) m->setNeedsRebuild(true);
    // An undo reads an earlier state over a parameter whose equations may sit in the parameter
    // system: their nodes leave it with them, or the next solve reads the deleted equations.
    DCM_dimension_system* system = parameterSystem(true);
    // The system was fetched with force, because an undo may fill a parameter that is not
    // registered at the moment. The nodes are erased before the resets, as their pointers are held
    // by the equations.
    eraseEquationNode(system, equation_.get());
    eraseEquationNode(system, fixingEquation_.get());
    equation_.reset();
    fixingEquation_.reset();
    // The text passed is the member itself, so without force it would count as unchanged and no
    // equation would be built.
    if (!expression_.empty()) setExpressionText(expression_, true);
    return filer->filerStatus();
}

DCM_dimension_system* TevbImpColParameter::parameterSystem(bool force) const {
    ZelcorParameterManager* m = managerOf(databaseOf(this));
    if (!m) return nullptr;
    if (!force && !m->isRegistered(idOf(this))) return nullptr;
    return m->system();
}

// A null answer also means not registered, which is why callers test it before they add equations.
DCM_dimension_system* TevbImpColParameter::system() const {
    return parameterSystem(false);
}

namespace {

// Whether a parsed expression can give a usable number: a linear one's constant and
// coefficients are usable; a general one whose right side reads no parameter evaluates without
// a failing step (a division by 0, a root of a negative number) to a usable number. A right
// side that reads parameters is judged when the solver gives its value (setValue): the
// parameters it reads may not hold their values yet.
bool givesUsableNumber(const TevbEquationParser& parser) {
    // Both the constant and every coefficient have to be usable, since each of them goes into the
    // linear equation as it stands.
    if (!parser.isNonlinear()) {
        if (!zkgeUsable(parser.constant())) return false;
        std::vector<double> coefficients;
        parser.getCoefficients(coefficients);
        return std::all_of(coefficients.begin(), coefficients.end(),
                           [](double c) { return zkgeUsable(c); });
    }
    // The general reading's terms are the name, "=" and the right side.
    ZelcorEquationNonlinear rightSide;
    // Starts at 2 to pass over the name and the "=". The name is itself a variable term, so with
    // it included the test below would accept every general expression.
    for (int i = 2; i < parser.termCount(); ++i) {
        const TevbEquationTerm term = parser.termAt(i);
        if (term.type() == TevbEquationTerm::kVariable) return true;
        rightSide.appendTerm(term);
    }
    double value = 0.0;
    return rightSide.residual(false, value) == Zkad::eOk && zkgeUsable(value);
}

} // namespace

// Parses first and replaces the equation only on success. Without force, a refused text therefore
// leaves the stored expression and its equation in place; with force, the text is kept even when
// it gives no equation.
Zkad::ErrorStatus TevbImpColParameter::setExpressionText(const std::string& text, bool force) {
    if (text.empty()) return Zkad::eInvalidInput;
    if (!force && sameIgnoringCase(text, expression_)) return Zkad::eOk;
    // While read from a file the object is not marked: it is being filled, not changed.
    if (!tevMarkModified(this) && !force) return Zkad::eWasNotOpen;
    unfix();
    constantExpression_ = false;
    // A parameter that is in no drawing yet has its expression parsed against the working
    // database.
    ZkDbDatabase* db = databaseOf(this);
    TevbEquationParser parser(name_, text, db ? db : zkdbWorkingDatabase());
    Zkad::ErrorStatus es = parser.parse();
    // An expression that gives no usable number (1/0, 10^400, a number beyond the doubles) is
    // refused as a setter refuses such a value.
    if (es == Zkad::eOk && !givesUsableNumber(parser)) es = Zkad::eInvalidInput;
    if (es != Zkad::eOk) {
        if (force) expression_ = text;
        return es;
    }
    DCM_dimension_system* system = parameterSystem(force);
    eraseEquationNode(system, equation_.get());
    equation_.reset();
    const ZkDbObjectId self = idOf(this);
    if (!parser.isNonlinear()) {
        auto linear = std::make_unique<ZelcorEquationLinear>();
        linear->setConstant(parser.constant());
        std::vector<double> coefficients;
        std::vector<ZkDbObjectId> ids;
        parser.getCoefficients(coefficients);
        parser.getVariableIds(ids);
        // The two lists run in parallel; taking the shorter length keeps the loop inside both.
        const int n = static_cast<int>(std::min(coefficients.size(), ids.size()));
        linear->setTermCount(n);
        for (int i = 0; i < n; ++i)
            linear->setTerm(i, coefficients[i], ids[i]);
        // The parameter's own term is part of its linear equation. For d with the expression "5"
        // it is the only term, so n is 1, ids[0] is d itself, and d counts as constant. An
        // expression that also reads another parameter gives n = 2 and sets neither flag here.
        if (n == 1 && ids[0] == self) fixed_ = constantExpression_ = true;
        equation_ = std::move(linear);
    } else {
        auto nonlinear = std::make_unique<ZelcorEquationNonlinear>();
        int variables = 0;
        // The terms are taken over in the parser's order, the parameter's own name included. That
        // name is one variable, so a count of 1 after the loop means that the right side reads no
        // parameter and the value is constant.
        for (int i = 0; i < parser.termCount(); ++i) {
            const TevbEquationTerm term = parser.termAt(i);
            if (term.type() == TevbEquationTerm::kVariable) ++variables;
            nonlinear->appendTerm(term);
        }
        nonlinear->closeAtCurrentValue();
        if (variables == 1) fixed_ = constantExpression_ = true;
        equation_ = std::move(nonlinear);
    }
    equation_->setObjectId(self);
    // When called from dwgInFields, text refers to expression_ itself, so nothing may change
    // expression_ before the parser has used it.
    expression_ = text;
    // The new equation enters the system only while the parameter is registered there: one that
    // is not (erased, or read back by an undo before its erase hook registers it again) has no
    // variable node, and registering adds its equation with the variable.
    if (DCM_dimension_system* into = this->system())
        inSession([&] { equation_->addToSystem(into); });
    return Zkad::eOk;
}

// A parameter read as held has no fixing equation (none is filed): fixing makes the missing
// one, so that it is held again.
Zkad::ErrorStatus TevbImpColParameter::fix() {
    // A constant expression already holds the parameter through its own equation, so it needs no
    // fixing equation.
    if (constantExpression_ || (fixed_ && fixingEquation_)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    DCM_dimension_system* system = this->system();
    eraseEquationNode(system, fixingEquation_.get());
    fixingEquation_.reset();
    auto eq = std::make_unique<ZelcorEquationLinear>();
    // The equation reads 1 * p - value = 0. With a value of 25 the term is 1.0 * p and the
    // constant -25, which holds p at 25.
    eq->setTermCount(1);
    eq->setTerm(0, 1.0, idOf(this));
    eq->setConstant(-value_);
    eq->setObjectId(idOf(this));
    fixingEquation_ = std::move(eq);
    fixed_ = true;
    // An unregistered parameter keeps the fixing equation without a node; addToSolver puts it into
    // the system later.
    if (system) inSession([&] { fixingEquation_->addToSystem(system); });
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColParameter::unfix() {
    // A constant expression stays held: its own equation determines the value, and there is no
    // separate one to take out.
    if (!fixed_ || constantExpression_) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    DCM_dimension_system* system = this->system();
    if (system && fixingEquation_) {
        eraseEquationNode(system, fixingEquation_.get());
        fixingEquation_.reset();
        fixed_ = false;
    }
    return Zkad::eOk;
}

int32_t TevbImpColParameter::type() const {
    return type_;
}
// The equal case returns before tevMarkModified, so setting the same type succeeds on an object
// not open for write and records no change. The field is written only after marking has succeeded.
// setSubtype, setName and setNote keep the same order.
Zkad::ErrorStatus TevbImpColParameter::setType(int32_t type) {
    if (type == type_) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    type_ = type;
    return Zkad::eOk;
}
int16_t TevbImpColParameter::subtype() const {
    return subtype_;
}
Zkad::ErrorStatus TevbImpColParameter::setSubtype(int16_t subtype) {
    if (subtype == subtype_) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    subtype_ = subtype;
    return Zkad::eOk;
}
bool TevbImpColParameter::isFixed() const {
    return fixed_;
}
std::string TevbImpColParameter::name() const {
    return name_;
}

Zkad::ErrorStatus TevbImpColParameter::setName(const std::string& name) {
    if (sameIgnoringCase(name, name_)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    name_ = name;
    // Without a variable node the parameter is not in the solver yet, so a registered one enters
    // it here with its variable and its equations. A later rename needs nothing of this, because
    // the node is found by object id and not by name.
    if (!variableNode()) {
        if (DCM_dimension_system* system = this->system())
            inSession([&] { addToSolver(system, 0); });
        pushToTarget();
    }
    return Zkad::eOk;
}

bool TevbImpColParameter::isConstantExpression() const {
    return constantExpression_;
}
std::string TevbImpColParameter::expression() const {
    return expression_;
}

// The value comes in the dimension's unit while angle expressions are in degrees: pi/2 for type
// 101 is stored as the text "90", and for a length type a 12.5 becomes "12.5".
Zkad::ErrorStatus TevbImpColParameter::setExpressionFromValue(double value) {
    if (isAngleType(type_)) value = tevRadiansToDegrees(value);
    // %g writes at most six significant digits and an exponent, so 64 characters leave ample room.
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return setExpressionText(text, false);
}

Zkad::ErrorStatus TevbImpColParameter::setExpression(const std::string& text) {
    return setExpressionText(text, false);
}

std::string TevbImpColParameter::note() const {
    return note_;
}
Zkad::ErrorStatus TevbImpColParameter::setNote(const std::string& note) {
    if (sameIgnoringCase(note, note_)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    note_ = note;
    return Zkad::eOk;
}

double TevbImpColParameter::value() const {
    return value_;
}
// A value that is no usable number (the solver's answer to an expression that has none) is
// refused with 3: it would reach the dimension the parameter drives and the drawing's file.
Zkad::ErrorStatus TevbImpColParameter::setValue(double value) {
    if (!zkgeUsable(value)) return Zkad::eInvalidInput;
    // Ends the round trip between solver and drawing: a result equal to the stored value marks
    // nothing and does not make the work plane solve again.
    if (tevSameValue(value_, value)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    value_ = value;
    pushToTarget();
    return Zkad::eOk;
}
ZkDbObjectId TevbImpColParameter::drivenObjectId() const {
    return drivenObjectId_;
}
Zkad::ErrorStatus TevbImpColParameter::setDrivenObjectId(const ZkDbObjectId& id) {
    if (id == drivenObjectId_) return Zkad::eOk;
    // Checked before the object is marked, so a refused id leaves neither a changed field nor a
    // modified mark.
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    drivenObjectId_ = id;
    // The new target takes over the present value, name and types at once, without waiting for the
    // next change of value.
    pushToTarget();
    return Zkad::eOk;
}

// The driven dimension's work plane is opened for write to solve: a solve sets the plane's
// re-entry flag, which a plane open for read could not.
void TevbImpColParameter::pushToTarget() const {
    // A value of 0, which is also what a new parameter starts with, is not pushed, so linking a
    // fresh parameter leaves the dimension's own value alone.
    if (value_ == 0.0 || drivenObjectId_.isNull()) return;
    ZkDbObjectId planeId;
    {
        // The pointer lives in its own block, so the target is closed again before the work plane
        // is opened and solved. Only planeId is carried out.
        ZkDbObjectPointer<TevbDbColObject> target(drivenObjectId_, ZkDb::kForWrite);
        if (!target) return;
        target->setParameterType(type_);
        target->setParameterSubtype(subtype_);
        if (TevbDbColDimension* dim = TevbDbColDimension::cast(target.object())) {
            dim->setParameterName(name_);
            // An angle parameter of 90 reaches its dimension as about 1.5708.
            dim->setValue(isAngleType(type_) ? tevDegreesToRadians(value_) : value_);
            dim->setParameterId(idOf(this));
            planeId = dim->workPlaneId();
        } else if (TevbDbColModelDimension* model =
                       TevbDbColModelDimension::cast(target.object())) {
            // Model dimensions take the value as it is, angles included.
            model->setParameterName(name_);
            model->setValue(value_);
            model->setParameterId(idOf(this));
        } else if (TevbDbColWorkPlaneRef* ref = TevbDbColWorkPlaneRef::cast(target.object())) {
            // The offset keeps its side of the reference plane; the plane carries no name, and
            // no parameter id of its own.
            const double current = ref->offset();
            // With an offset of -10, a value of 25 differs in sign, so -25 is set and the plane
            // stays on its side. With an offset of 0 there is no side to keep, and the value is
            // set as it is.
            const bool flip = (current < 0.0 && value_ > 0.0) || (current > 0.0 && value_ < 0.0);
            ref->setOffset(flip ? -value_ : value_);
        }
    }
    // Only the dimension branch fills planeId; for a model dimension or a plane reference the work
    // ends here.
    if (planeId.isNull()) return;
    ZkDbObjectPointer<TevbDbColWorkPlane> plane(planeId, ZkDb::kForWrite);
    if (plane) plane->solve(false);
}

Zkad::ErrorStatus TevbImpColParameter::getDependencies(std::vector<ZkDbObjectId>& ids) const {
    if (equation_) {
        std::vector<ZkDbObjectId> used;
        equation_->getVariableIds(used);
        // The parameter's own variable is part of its equation. Left in the list, it would make
        // the parameter depend on itself.
        auto own = std::find(used.begin(), used.end(), idOf(this));
        if (own != used.end()) used.erase(own);
        ids.insert(ids.end(), used.begin(), used.end());
        if (!drivenObjectId_.isNull()) ids.push_back(drivenObjectId_);
    }
    ZelcorGraphManager* graph = tevbGetGraphManager(databaseOf(this));
    return graph ? graph->mergeStoredDependencies(idOf(this), ids) : Zkad::eOk;
}

// Mode 1 adds the variable alone, mode 2 the equations alone, and mode 0 both. The variable comes
// first because the equations refer to it. The split lets a caller enter the variables of all
// parameters before any equation that names them.
void TevbImpColParameter::addToSolver(DCM_dimension_system* system, int mode) {
    if (!system) return;
    if (mode == 0 || mode == 1) setVariableNode(DCM_add_v(system, tevbSolverHandle(idOf(this))));
    if (mode == 0 || mode == 2) {
        if (fixingEquation_) fixingEquation_->addToSystem(system);
        if (equation_) equation_->addToSystem(system);
    }
}

// The variable's node is kept by object id and not in a field, so it can be found while the
// parameter is closed. The nodes of the two equations, in contrast, are held by the equations and
// go with them.
TevbSolverNode TevbImpColParameter::variableNode() const {
    return tevbSolverNodeForId(idOf(this));
}
Zkad::ErrorStatus TevbImpColParameter::setVariableNode(TevbSolverNode node) {
    const ZkDbObjectId id = idOf(this);
    // A parameter without an id has no key under which a node could be kept.
    if (id.isNull()) return Zkad::eNullObjectPointer;
    tevbSetSolverNodeForId(id, node);
    return Zkad::eOk;
}
TevbSolverNode TevbImpColParameter::equationNode() const {
    return equation_ ? equation_->solverNode() : nullptr;
}
Zkad::ErrorStatus TevbImpColParameter::setEquationNode(TevbSolverNode node) {
    if (!equation_) return Zkad::eNullObjectPointer;
    equation_->setSolverNode(node);
    return Zkad::eOk;
}
TevbSolverNode TevbImpColParameter::fixNode() const {
    return fixingEquation_ ? fixingEquation_->solverNode() : nullptr;
}
Zkad::ErrorStatus TevbImpColParameter::setFixNode(TevbSolverNode node) {
    if (!fixingEquation_) return Zkad::eNullObjectPointer;
    fixingEquation_->setSolverNode(node);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbColParameter::subErase(bool erasing) {
    // The base class goes first: if it refuses the change, the parameter's registration with the
    // manager stays as it was.
    Zkad::ErrorStatus es = TevDbShell::subErase(erasing);
    if (es != Zkad::eOk) return es;
    if (erasing)
        tevbRemoveParameter(this);
    else
        tevbAddParameter(this);
    return Zkad::eOk;
}

void TevbDbColParameter::ownerErased(ZkDbObject* owner, bool erasing, Zkad::ErrorStatus& result) {
    if (erasing && isErased()) return;
    // An undo restores the owner and this parameter each from its own kept state: following the
    // owner here would undo the undo.
    if (owner && owner->database() && owner->database()->isUndoing()) return;
    bool upgraded = false;
    if (!isWriteEnabled()) {
        const Zkad::ErrorStatus es = upgradeOpen();
        // eWasOpenedForWrite means that write access was there already. The work goes on, but
        // `upgraded` stays false, so that access is not taken away from whoever opened it.
        if (es != Zkad::eOk && es != Zkad::eWasOpenedForWrite) return;
        upgraded = es == Zkad::eOk;
    }
    const Zkad::ErrorStatus es = erase(erasing);
    if (upgraded) downgradeOpen();
    // The status codes serve as answers here, not as errors: they tell the caller that the
    // parameter followed its owner.
    if (es == Zkad::eOk) result = erasing ? Zkad::eNotApplicable : Zkad::eInvalidInput;
}

// The header includes the same list for both classes, so a method added to parameter.ops also
// needs a body in TevbImpColParameter above.
#define TEV_OPS_FILE "zelcor45/objects/parameter.ops"
#define TEV_OPS_DB TevbDbColParameter
#define TEV_OPS_IMP TevbImpColParameter
#include "tevbase/opsforward.inc"

// ---- the dictionary ----

TevbDictColParameters::TevbDictColParameters(ZkDbDatabase* db)
    : TevDict(db, kParametersDictionary, TevbDbColParameter::desc(), false) {}

// Opens the entries one after another until one matches both numbers. When none does, id is left
// as it was.
bool TevbDictColParameters::findByTypeAndSubtype(int32_t type, int16_t subtype,
                                                 ZkDbObjectId& id) const {
    for (const ZkDbObjectId& entry : entryIds()) {
        ZkDbObjectPointer<TevbDbColParameter> p(entry, ZkDb::kForRead);
        if (p && p->type() == type && p->subtype() == subtype) {
            id = entry;
            return true;
        }
    }
    return false;
}

// The dictionary entry is renamed before any expression is rewritten, because setExpression parses
// the text and looks its names up in this dictionary: the new name has to be there by then. If the
// lookup or the rename fails, no parameter has been touched.
bool TevbDictColParameters::renameParameter(const std::string& oldName, const std::string& newName,
                                            int32_t type, int16_t subtype,
                                            const std::string& note) {
    ZkDbObjectId id;
    if (getAt(oldName, id) != Zkad::eOk) return false;
    if (rename(oldName, newName) != Zkad::eOk) return false;
    ZkDbObjectId driven;
    {
        ZkDbObjectPointer<TevbDbColParameter> p(id, ZkDb::kForWrite);
        if (p) {
            p->setName(newName);
            p->setType(type);
            p->setSubtype(subtype);
            p->setNote(note);
            driven = p->drivenObjectId();
        }
    }
    // Done here because setName does not push to the driven object once the parameter has a
    // variable node.
    if (!driven.isNull()) {
        ZkDbObjectPointer<TevbDbColDimension> dim(driven, ZkDb::kForWrite);
        if (dim) {
            dim->setParameterName(newName);
            dim->setParameterType(type);
            dim->setParameterSubtype(subtype);
        }
    }
    bool rewritten = false;
    for (const ZkDbObjectId& entry : entryIds()) {
        ZkDbObjectPointer<TevbDbColParameter> p(entry, ZkDb::kForRead);
        if (!p) continue;
        std::string text = p->expression();
        // Renaming "width" to "w" turns "2*width+width2" into "2*w+width2". A parameter whose text
        // does not change is never opened for write, so it is not marked as modified.
        if (!tevbReplaceWholeWord(text, oldName, newName)) continue;
        if (p->upgradeOpen() != Zkad::eOk) continue;
        if (p->setExpression(text) == Zkad::eOk) rewritten = true;
        p->downgradeOpen();
    }
    return rewritten;
}

// ---- forwarders ----

void tevbEvaluateParameters(ZkDbDatabase* db) {
    // Without a manager for the drawing nothing happens, and the same holds for the two functions
    // below.
    if (ZelcorParameterManager* m = managerOf(db)) m->evaluate();
}

void tevbAddParameter(TevbDbColParameter* parameter) {
    if (!parameter) return;
    if (ZelcorParameterManager* m = managerOf(parameter->database()))
        m->registerParameter(parameter, true);
}

void tevbRemoveParameter(TevbDbColParameter* parameter) {
    if (!parameter) return;
    if (ZelcorParameterManager* m = managerOf(parameter->database()))
        m->unregisterParameter(parameter);
}

// ---- the parameter access ----

namespace {

// Answers the equation code's questions about parameters by id or name, opening each parameter for
// read during the call. It keeps no state, so one object serves all drawings.
class DrawingParameters : public ZelcorParameterAccess {
public:
    Zkad::ErrorStatus lookUpName(ZkDbDatabase* db, const std::string& name,
                                 ZkDbObjectId& id) const override {
        TevbDictColParameters dict(db);
        if (dict.dictionaryId().isNull()) return Zkad::eInvalidInput;
        return dict.getAt(name, id);
    }

    bool parameterValue(const ZkDbObjectId& id, bool useSolverValues,
                        double& value) const override {
        ZkDbObjectPointer<TevbDbColParameter> p(id, ZkDb::kForRead);
        if (!p) return false;
        if (!useSolverValues) {
            value = p->value();
            return true;
        }
        // system() is null for an unregistered parameter, which therefore has no solver value. The
        // answer is then false and value is left as it was.
        DCM_dimension_system* system = p->system();
        auto* node = static_cast<DCM_v_node*>(p->variableNode());
        if (!system || !node) return false;
        value = DCM_value(system, node);
        return true;
    }

    bool parameterDependencies(const ZkDbObjectId& id,
                               std::vector<ZkDbObjectId>& ids) const override {
        ZkDbObjectPointer<TevbDbColParameter> p(id, ZkDb::kForRead);
        if (!p) return false;
        p->getDependencies(ids);
        return true;
    }
};

// Static, so that the pointer given to zelcorSetParameterAccess stays valid after the installing
// call returns.
DrawingParameters gDrawingParameters;

} // namespace

void zelcorInstallParameterAccess() {
    zelcorSetParameterAccess(&gDrawingParameters);
}

void zelcorRemoveParameterAccess() {
    // Clears the access only while it is still this one; an access that something else has
    // installed since stays in place.
    if (zelcorParameterAccess() == &gDrawingParameters) zelcorSetParameterAccess(nullptr);
}
