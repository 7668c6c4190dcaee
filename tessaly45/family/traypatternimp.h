#pragma once

#include "tessaly45/base/filedcode.h"
#include "tessaly45/base/patterncodes.h"
#include "tessaly45/base/strings.h"
#include "tevbase/formatters.h"
#include "tevbase/geo.h"
#include "tevbase/impobj.h"
#include "tevbase/objectcheck.h"
#include "tevbase/samevalue.h"
#include "zk/db/database.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/finite.h"

#include <cmath>
#include <cstdint>
#include <string>

// The pattern a cable tray or a cable tray fitting draws inside the tray (a pattern code: -1
// none, 6 diagonal strokes, the others as the member's drawing says) at a spacing (0 draws none):
// the data both tray families add to their kind's member implementation Base, and the family
// shell's data hooks for it (familyshell.h: the families' Own). The setters store a changed value
// (asking for write access first) and mark the graphics modified; a run also tells the drawing's
// records of the change (NotifiesChange), a fitting does not.
//
// DWG after the level's version word, from version 31: UInt16 pattern code (-1 filed as 65535; a
// filed value of 7 or more reads as value - 65536), Double spacing; older data keeps what the
// member has. DXF: 63 pattern code (a signed 16-bit value), 40 spacing, in either order, read
// through the setters. Listing: the pattern's name and the spacing; a zero spacing is listed as
// what it stands for in the member's drawing, else in the working drawing. A run lists it with
// six decimals and a zero spacing as the drawing's annotation scale; a fitting (FittingListing)
// lists it as a length in the listing's default unit and precision, as it lists its
// thicknesses, and a zero spacing as the drawing's scale factor.
template <class Base, bool NotifiesChange, bool FittingListing = false>
class TevbTrayPatternImp : public Base {
public:
    static constexpr int32_t kDefaultPatternCode = 6;
    int32_t getPatternCode() const { return patternCode_; }
    Zkad::ErrorStatus setPatternCode(int32_t code) {
        if (code == patternCode_) return Zkad::eOk;
        return store(patternCode_, code);
    }
    double getPatternSpacing() const { return patternSpacing_; }
    // 5 for a spacing that is not a finite number.
    Zkad::ErrorStatus setPatternSpacing(double spacing) {
        if (!zkgeUsable(spacing)) return Zkad::eInvalidInput;
        if (tevSameValue(patternSpacing_, spacing)) return Zkad::eOk;
        return store(patternSpacing_, spacing);
    }
    // The member's conversion; the spacing is scaled by its X factor.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override {
        return tevbScalePatternSpacings(*this, Base::convertUnits(data), data, {&patternSpacing_});
    }

    template <class S, class Io> static Zkad::ErrorStatus walkOwn(S& self, Io& io) {
        if (!io.above(30)) return io.status(); // older data keeps what the member has
        tevbWalkFiledCode(io, self.patternCode_, tevbPatternCodeFromFiled);
        io.real(self.patternSpacing_);
        return io.status();
    }
    Zkad::ErrorStatus dxfInOwn(ZkDbDxfFiler* filer) {
        return tevbReadPatternGroups(
            filer, [this](int32_t code) { return setPatternCode(code); },
            [this](double spacing) { return setPatternSpacing(spacing); });
    }
    Zkad::ErrorStatus dxfOutOwn(ZkDbDxfFiler* filer) const {
        return tevbWritePatternGroups(filer, patternCode_, patternSpacing_);
    }
    Zkad::ErrorStatus copyOwn(const TevbTrayPatternImp& src) {
        patternCode_ = src.patternCode_;
        patternSpacing_ = src.patternSpacing_;
        return Zkad::eOk;
    }
    void listOwn(TevListWriter& out) const {
        constexpr int kLabelPattern = 604;
        out.item(tevbText(kLabelPattern), tevbText(tevbPatternNameString(patternCode_)));
        ZkDbDatabase* db = this->database() ? this->database() : zkdbWorkingDatabase();
        double spacing = patternSpacing_;
        if (std::fabs(spacing) < 1e-8)
            spacing = FittingListing ? tevDrawingScale(db) : (db ? db->annotationScale() : 1.0);
        out.item(tevbText(kTevbPatternSpacingLabel),
                 FittingListing ? tevFormatLengthDefault(spacing) : std::to_string(spacing));
    }

private:
    template <class T> Zkad::ErrorStatus store(T& field, T value) {
        if (!this->assertWriteEnabled()) return Zkad::eWasNotOpen;
        field = value;
        this->recordGraphicsModified();
        if constexpr (NotifiesChange) tevNotifyChanged(this);
        return Zkad::eOk;
    }

    int32_t patternCode_ = kDefaultPatternCode;
    double patternSpacing_ = 0.0;
};
