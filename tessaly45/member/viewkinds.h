/*
 * Supplies, through two macros, the function bodies that a member family's six view classes have
 * in common. TEVB_MEMBER_VIEW_KINDS expands the creation macro six times and then adds the six
 * getDisplayName() bodies, so a single use with the family's prefix defines twelve functions. They
 * are out-of-class definitions: the classes must be declared beforehand with a static create() and
 * a const getDisplayName(). The bodies are not inline, so a family's expansion belongs in a single
 * source file; a second one would define the same functions twice at link time.
 */
#pragma once

#include "tessaly45/base/strings.h"
#include "tevdisplay/display.h"
#include "tevresmgr/strings.h"

#include <string>

// The six view kinds of a member family's display representations (PREFIX1Line, PREFIX2Line,
// PREFIXHaloedLine, PREFIXModel, PREFIXPlan, PREFIXSchematic): their creation functions and
// display names, the same for every family: "1 Line" (620), the 2-line (621), haloed-line (622)
// and schematic (623) names of the resource module, and the display system's standard model
// and plan names.
#define TEVB_MEMBER_VIEW_KIND_CREATE(CLASS)                                                        \
    ZkRxObject* CLASS::create() {                                                                  \
        return new CLASS;                                                                          \
    }
// The class names come from token pasting: a PREFIX of Abc gives Abc1Line, Abc2Line, AbcHaloedLine
// and so on. The inner macro is used without semicolons because it expands to a whole function
// definition. Lines are joined before comments are removed, so a // comment placed inside the
// macro would swallow the rest of it.
#define TEVB_MEMBER_VIEW_KINDS(PREFIX)                                                             \
    TEVB_MEMBER_VIEW_KIND_CREATE(PREFIX##1Line)                                                    \
    TEVB_MEMBER_VIEW_KIND_CREATE(PREFIX##2Line)                                                    \
    TEVB_MEMBER_VIEW_KIND_CREATE(PREFIX##HaloedLine)                                               \
    TEVB_MEMBER_VIEW_KIND_CREATE(PREFIX##Model)                                                    \
    TEVB_MEMBER_VIEW_KIND_CREATE(PREFIX##Plan)                                                     \
    TEVB_MEMBER_VIEW_KIND_CREATE(PREFIX##Schematic)                                                \
    std::string PREFIX##1Line ::getDisplayName() const {                                           \
        return tevLoadString(tevbResourceModule(), 620);                                           \
    }                                                                                              \
    std::string PREFIX##2Line ::getDisplayName() const {                                           \
        return tevLoadString(tevbResourceModule(), 621);                                           \
    }                                                                                              \
    std::string PREFIX##HaloedLine::getDisplayName() const {                                       \
        return tevLoadString(tevbResourceModule(), 622);                                           \
    }                                                                                              \
    std::string PREFIX##Model::getDisplayName() const {                                            \
        return tevStandardDisplayName(kTevViewKindModel);                                          \
    }                                                                                              \
    std::string PREFIX##Plan::getDisplayName() const {                                             \
        return tevStandardDisplayName(kTevViewKindPlan);                                           \
    }                                                                                              \
    std::string PREFIX##Schematic::getDisplayName() const {                                        \
        return tevLoadString(tevbResourceModule(), 623);                                           \
    }
