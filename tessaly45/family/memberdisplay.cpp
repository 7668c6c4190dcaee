#include "tessaly45/family/memberdisplay.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/member/memberdraw.h"
#include "tevresmgr/strings.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"

Zkad::ErrorStatus tevbDrawingOpenPendingAnswer(ZkDbDatabase* db) {
    return tevbFrameAccess().isDrawingOpenPending(db) ? Zkad::eIndexOutOfRange : Zkad::eOk;
}

Zkad::ErrorStatus tevbMemberDrawPendingAnswer(const TevDrawContext* ctx, const ZkDbEntity& member,
                                              ZkDbDatabase*& db) {
    // A context without a graphics back end takes nothing from members.
    if (!ctx->worldDraw()) return Zkad::eIndexOutOfRange;
    db = ctx->database() ? ctx->database() : member.database();
    return tevbDrawingOpenPendingAnswer(db);
}

TevbBodyDrawView tevbBodyDrawView(const TevDrawContext& ctx, ZkDbDatabase* db, int orientation) {
    TevbBodyDrawView view;
    const TevbServiceState* state = tevbServiceState();
    view.showInterference =
        tevbGetAlertOnInterferenceDetection(db) && !(state && state->copyOperationActive);
    view.drawMode = tevbMemberDrawMode(ctx);
    view.viewIndex = tevbViewIndexOfDirection(ctx.viewDirection());
    view.usePlanGraphics = view.viewIndex == 0 && orientation == 0 && view.drawMode != 3;
    if (!view.usePlanGraphics && view.viewIndex == 0 && view.drawMode == 0 &&
        tevbGetSaveCachedGraphics(db))
        view.usePlanGraphics = true;
    return view;
}

bool tevbViewAlongZ(const TevDrawContext& ctx) {
    return ctx.viewDirection().isEqualTo(ZkGeVector3d::kZAxis);
}

std::string tevbViewKindDisplayName(TevbViewKind kind) {
    switch (kind) {
    case TevbViewKind::kOneLine:
        return tevLoadString(tevbResourceModule(), 620);
    case TevbViewKind::kTwoLine:
        return tevLoadString(tevbResourceModule(), 621);
    case TevbViewKind::kHaloedLine:
        return tevLoadString(tevbResourceModule(), 622);
    case TevbViewKind::kModel:
        return tevStandardDisplayName(kTevViewKindModel);
    case TevbViewKind::kPlan:
        return tevStandardDisplayName(kTevViewKindPlan);
    case TevbViewKind::kSchematic:
        return tevLoadString(tevbResourceModule(), 623);
    }
    return std::string();
}
