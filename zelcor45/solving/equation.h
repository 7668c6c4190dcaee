#pragma once

#include "zelcor45/solving/equationterm.h"

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <vector>

class ZkDbDwgFiler;
struct DCM_dimension_system;

// The equation that drives a named parameter. A linear equation is a sum of coefficient times
// parameter plus a constant, equal to zero; a non-linear equation is the written term list of
// an expression, which the module evaluates itself.
class ZelcorEquation {
public:
    enum Kind { kLinear = 0, kNonlinear = 1 };

    virtual ~ZelcorEquation();
    ZelcorEquation(const ZelcorEquation&) = delete;
    ZelcorEquation& operator=(const ZelcorEquation&) = delete;

    virtual ZkDbObjectId objectId() const { return objectId_; }
    virtual Zkad::ErrorStatus setObjectId(const ZkDbObjectId& id);
    // Appends the ids of the parameters the equation uses; the base uses none.
    virtual void getVariableIds(std::vector<ZkDbObjectId>& ids) const;
    virtual int kind() const { return kind_; }

    // Adds the equation to the solver's system as an equation node with a variable for each
    // parameter it uses (each parameter's variable node, recorded under its id, must be there),
    // and records the node under the equation. Nothing for a null system.
    virtual void addToSystem(DCM_dimension_system* system);
    // The node recorded for this equation in the module's node registry, under the equation's
    // address; null when it is in no system.
    virtual void* solverNode() const;
    // Records the node (a null node removes the entry); 0.
    virtual Zkad::ErrorStatus setSolverNode(void* node);
    // The partial derivative of the equation by the parameter. A linear equation answers the
    // sum of the parameter's coefficients; the base answers 2 for every other kind.
    virtual Zkad::ErrorStatus derivative(const ZkDbObjectId& id, bool useSolverValues,
                                         double& value) const;

    // Equations are filed only inside old parameter records: the id, then the kind.
    virtual Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer);
    virtual Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const;

protected:
    explicit ZelcorEquation(Kind kind) : kind_(kind) {}

private:
    ZkDbObjectId objectId_;
    int kind_;
};

// sum(coefficient[i] * variable[i]) + constant = 0
class ZelcorEquationLinear : public ZelcorEquation {
public:
    ZelcorEquationLinear() : ZelcorEquation(kLinear) {}

    // Every id in term order, repeated ones included.
    void getVariableIds(std::vector<ZkDbObjectId>& ids) const override;

    virtual double constant() const { return constant_; }
    virtual Zkad::ErrorStatus setConstant(double constant);
    virtual int termCount() const { return static_cast<int>(coefficients_.size()); }
    // New terms hold 0.0 and a null id; 3 for a negative count.
    virtual Zkad::ErrorStatus setTermCount(int count);
    // 3 for a negative index or a null id, 24 for an index at or past the term count.
    virtual Zkad::ErrorStatus setTerm(int index, double coefficient, const ZkDbObjectId& id);
    // The coefficient of the first term of `id`, 0.0 when it has none.
    virtual double coefficientOf(const ZkDbObjectId& id) const;
    virtual double coefficientAt(int index) const;
    virtual ZkDbObjectId variableAt(int index) const;

    // The base fields, the coefficients, the parameter ids, the constant. Each array is a count
    // (Int32) and its items; arrays of different lengths are refused as a filer error.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;

private:
    double constant_ = 0.0;
    std::vector<double> coefficients_;
    std::vector<ZkDbObjectId> variables_;
};

// The terms of an expression in written order, for example d1 "=" 3 "*" d2. Its residual is
// the left side minus the right side.
class ZelcorEquationNonlinear : public ZelcorEquation {
public:
    // The most terms a record can hold (its count is an Int16); writing more answers 3.
    static constexpr int kMaxFiledTerms = 32767;

    ZelcorEquationNonlinear() : ZelcorEquation(kNonlinear) {}
    ~ZelcorEquationNonlinear() override;

    // Each parameter once, in the order of first use.
    void getVariableIds(std::vector<ZkDbObjectId>& ids) const override;

    // An expression without "=" becomes the equation "expression = its current value", taken
    // from the parameters' stored values. An equation is left as it is.
    virtual Zkad::ErrorStatus closeAtCurrentValue();
    virtual int termCount() const { return static_cast<int>(terms_.size()); }
    // A copy of the term; an empty term out of range.
    virtual TevbEquationTerm termAt(int index) const;
    virtual Zkad::ErrorStatus appendTerm(const TevbEquationTerm& term);
    virtual Zkad::ErrorStatus clearTerms();
    // Left side minus right side, with the parameters' stored values or the solver's. Status 3
    // when any operator or function in it failed; the value is then the partial result.
    virtual Zkad::ErrorStatus residual(bool useSolverValues, double& value) const;
    // The partial derivative of the residual by the parameter `id`, from the term list: sums,
    // products, quotients, powers and the functions, each by its rule. 2 where a term has none
    // at these values (a jump or kink the parameter moves, a comparison of sides it moves
    // apart, an unreadable parameter) and 3 where the residual fails; the value is then 0.0.
    Zkad::ErrorStatus derivative(const ZkDbObjectId& id, bool useSolverValues,
                                 double& value) const override;

    // The base fields, the term count (Int16), the terms. Reading appends to the terms held.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;

private:
    std::vector<TevbEquationTerm> terms_;
};
