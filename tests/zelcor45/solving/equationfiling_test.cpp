/*
 * Files equations and their terms through a DWG filer and checks what comes back. The round trips
 * share one order of calls: write the fields, rewind the filer, then read into a second object.
 * Malformed records are written by hand, value by value: an id, the equation kind as an Int16,
 * then counts and data. A linear record has an Int32 count before its coefficients, another before
 * its variable ids, and the constant last. These hand-written layouts must follow the field order
 * of the equation classes, or a refusal is tested on the wrong value.
 */
#include "zelcor45/solving/equation.h"

#include "tevbase/dwgwalk.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace solving_equationfiling_test {

namespace {

using Term = TevbEquationTerm;

TEST(EquationFiling, LinearEquationRoundTripsThroughDwg) {
    ZelcorEquationLinear written;
    written.setObjectId(ZkDbObjectId(nullptr, 0x40));
    written.setTermCount(2);
    written.setTerm(0, 1.0, ZkDbObjectId(nullptr, 0x21));
    written.setTerm(1, -2.5, ZkDbObjectId(nullptr, 0x22));
    written.setConstant(-3.0);
    ZkDbDwgFiler filer;
    ASSERT_EQ(written.dwgOutFields(&filer), Zkad::eOk);

    filer.rewind();
    ZelcorEquationLinear read;
    ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
    // Reading has to consume exactly what writing produced; stopping early would put whatever
    // follows in the same filer out of step.
    EXPECT_TRUE(filer.atEnd());
    EXPECT_EQ(read.objectId(), written.objectId());
    ASSERT_EQ(read.termCount(), 2);
    EXPECT_DOUBLE_EQ(read.coefficientAt(1), -2.5);
    EXPECT_EQ(read.variableAt(1), ZkDbObjectId(nullptr, 0x22));
    EXPECT_DOUBLE_EQ(read.constant(), -3.0);
}

TEST(EquationFiling, NonlinearReadingAppendsToTheTermsHeld) {
    ZelcorEquationNonlinear written;
    // The variable and the assign sign are given 7.0 so that its loss shows: both read back as
    // 0.0.
    written.appendTerm(Term(Term::kVariable, 7.0, ZkDbObjectId(nullptr, 0x21)));
    written.appendTerm(Term(Term::kAssign, 7.0));
    written.appendTerm(Term(Term::kConstant, 2.5));
    ZkDbDwgFiler filer;
    ASSERT_EQ(written.dwgOutFields(&filer), Zkad::eOk);

    filer.rewind();
    ZelcorEquationNonlinear read;
    // One term is held before reading, so the three filed ones land at indexes 1 to 3 and the
    // count becomes 4.
    read.appendTerm(Term(Term::kConstant, 1.0));
    ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
    ASSERT_EQ(read.termCount(), 4);
    // Only a constant files its number and only a parameter its id.
    EXPECT_EQ(read.termAt(1).type(), Term::kVariable);
    EXPECT_DOUBLE_EQ(read.termAt(1).value(), 0.0);
    EXPECT_EQ(read.termAt(1).variableId(), ZkDbObjectId(nullptr, 0x21));
    EXPECT_EQ(read.termAt(2).type(), Term::kAssign);
    EXPECT_DOUBLE_EQ(read.termAt(2).value(), 0.0);
    EXPECT_DOUBLE_EQ(read.termAt(3).value(), 2.5);
}

TEST(EquationFiling, ATermNeedsAFilerAndLeavesReadFailuresToItsEquation) {
    Term term;
    EXPECT_EQ(term.dwgOutFields(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(term.dwgInFields(nullptr), Zkad::eNullObjectPointer);
    ZkDbDwgFiler empty;
    // The term answers eOk although there was nothing to read; the failure stands only in the
    // filer's status, which the caller has to check.
    EXPECT_EQ(term.dwgInFields(&empty), Zkad::eOk);
    EXPECT_EQ(empty.filerStatus(), Zkad::eFilerError);

    // A term count beyond the items filed: the equation answers the filer's status.
    ZkDbDwgFiler truncated;
    truncated.writeHardPointerId(ZkDbObjectId());
    truncated.writeInt16(ZelcorEquation::kNonlinear);
    // Three terms are announced but one follows, so reading fails on the second and the first
    // stays held.
    truncated.writeInt16(3);
    Term(Term::kConstant, 2.5).dwgOutFields(&truncated);
    truncated.rewind();
    ZelcorEquationNonlinear equation;
    EXPECT_EQ(equation.dwgInFields(&truncated), Zkad::eFilerError);
    EXPECT_EQ(equation.termCount(), 1);
}

// Each count is acceptable by itself and the record is complete down to its constant, so what is
// refused is the mismatch: two coefficients against one id. The equation stays empty.
TEST(EquationFiling, CoefficientsAndIdsOfDifferentLengthsAreRefused) {
    ZkDbDwgFiler uneven;
    uneven.writeHardPointerId(ZkDbObjectId());
    uneven.writeInt16(ZelcorEquation::kLinear);
    uneven.writeInt32(2);
    uneven.writeDouble(1.0);
    uneven.writeDouble(2.0);
    uneven.writeInt32(1);
    uneven.writeHardPointerId(ZkDbObjectId(nullptr, 0x21));
    uneven.writeDouble(0.0);
    uneven.rewind();
    ZelcorEquationLinear linear;
    EXPECT_EQ(linear.dwgInFields(&uneven), Zkad::eFilerError);
    EXPECT_EQ(linear.termCount(), 0);
    EXPECT_TRUE(linear.variableAt(0).isNull());
}

// A count of coefficients or variables that is negative or beyond what a file may hold is
// refused before it drives the reading, even where the two agree.
TEST(EquationFiling, LinearTermCountsOutsideTheFiledBoundAreRefused) {
    for (int32_t count : {-1, INT32_MIN, kTevMaxFiledCount + 1, INT32_MAX}) {
        for (bool coefficients : {true, false}) {
            SCOPED_TRACE(std::to_string(count) + (coefficients ? " coefficients" : " variables"));
            ZkDbDwgFiler filer;
            filer.writeHardPointerId(ZkDbObjectId());
            filer.writeInt16(ZelcorEquation::kLinear);
            filer.writeInt32(coefficients ? count : 0);
            filer.writeInt32(coefficients ? 0 : count);
            filer.writeDouble(4.0);
            filer.rewind();
            ZelcorEquationLinear linear;
            // A value set beforehand shows that a refused record leaves the constant alone:
            // neither the filed 4.0 nor a reset to 0.0 may replace 1.5.
            linear.setConstant(1.5);
            EXPECT_EQ(linear.dwgInFields(&filer), Zkad::eFilerError);
            EXPECT_EQ(linear.termCount(), 0);
            EXPECT_EQ(linear.constant(), 1.5);
        }
    }
}

} // namespace

namespace {

// The term count is filed as an Int16: the longest list that fits is filed and read back whole;
// one term more is refused before anything is written, instead of a record that cannot be read.
TEST(EquationFiling, ATermListTooLongForItsCountIsRefused) {
    for (int count :
         {ZelcorEquationNonlinear::kMaxFiledTerms, ZelcorEquationNonlinear::kMaxFiledTerms + 1}) {
        ZelcorEquationNonlinear written;
        for (int i = 0; i < count; ++i)
            written.appendTerm(Term(Term::kConstant, 1.0));
        ZkDbDwgFiler filer;
        const bool fits = count <= ZelcorEquationNonlinear::kMaxFiledTerms;
        EXPECT_EQ(written.dwgOutFields(&filer), fits ? Zkad::eOk : Zkad::eInvalidInput) << count;
        if (!fits) {
            EXPECT_TRUE(filer.bytes().empty());
            continue;
        }
        filer.rewind();
        ZelcorEquationNonlinear read;
        ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
        // Reaching the end and getting the full count back together rule out a count cut short on
        // its way through the Int16.
        EXPECT_TRUE(filer.atEnd());
        EXPECT_EQ(read.termCount(), count);
    }
}

} // namespace

} // namespace solving_equationfiling_test
