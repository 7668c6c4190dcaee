#pragma once

// One object drawn for a test: a draw context set up as the test asks, drawing into a
// recorder, and the object drawn through the display system or through one representation.
//
// Header-only, so that only the test programs that draw (and so link the display library
// already) see the display system.

#include "tevdisplay/disprep.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/object.h"
#include "zk/gi/recorder.h"

#include <functional>
#include <optional>
#include <vector>

// The draw a test asks for; each setter answers the options, so that they chain:
// `DrawOptions().view(v).viewKind(kTevViewKindPlan)`. Unless told otherwise a viewport draw
// seen from above (+Z), in the view kind the context takes by itself, full detail and not for
// proxy graphics.
struct DrawOptions {
    ZkGeVector3d viewDirection = ZkGeVector3d::kZAxis;
    TevDrawContextClass contextClass = TevDrawContextClass::kViewportDraw;
    std::optional<int> kind; // the view kind the draw follows; none: the context's own
    bool reducedDetail = false;
    bool proxyGraphics = false;

    DrawOptions& view(const ZkGeVector3d& direction) {
        viewDirection = direction;
        return *this;
    }
    DrawOptions& drawClass(TevDrawContextClass cls) {
        contextClass = cls;
        return *this;
    }
    DrawOptions& viewKind(int viewKind) {
        kind = viewKind;
        return *this;
    }
    DrawOptions& reduced(bool on = true) {
        reducedDetail = on;
        return *this;
    }
    DrawOptions& proxy(bool on = true) {
        proxyGraphics = on;
        return *this;
    }
};

// A draw context over a drawing, set up from the options, drawing into a recorder: its own, or
// one the test keeps (which then must outlive this). The context lives as long as this does, so
// a test can look at its stacks after the draw or draw more into it.
class OneDraw {
public:
    explicit OneDraw(ZkDbDatabase* db, const DrawOptions& options = DrawOptions())
        : OneDraw(own_, db, options) {}
    OneDraw(ZkGiRecorder& into, ZkDbDatabase* db, const DrawOptions& options = DrawOptions())
        : recorder_(&into), context_(&into, db, options.viewDirection, options.contextClass) {
        if (options.kind) context_.setViewKind(*options.kind);
        context_.setReducedDetail(options.reducedDetail);
        context_.setProxyGraphics(options.proxyGraphics);
    }
    OneDraw(const OneDraw&) = delete;
    OneDraw& operator=(const OneDraw&) = delete;

    TevDrawContext& context() { return context_; }
    const std::vector<ZkGiPrimitive>& primitives() const { return recorder_->primitives(); }
    // Whether the object of the last draw opened for read.
    bool opened() const { return opened_; }

    // Opens the object for read and draws it through the display system (tevDrawObject): what
    // the draw answered, false when the object does not open.
    bool object(const ZkDbObjectId& id) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        opened_ = static_cast<bool>(entity);
        return tevDrawObject(&context_, entity.object());
    }

    // Opens the entity for read and draws it through rep with data (the representation's draw
    // data, its entity set here): the begin (tevBeginDisplayRep), the draw when the begin
    // answered eOk, and the end. `afterBegin` and `beforeEnd`, when given, run right after the
    // begin and right before the end whatever the begin answered, for a test that reads what
    // the begin or the draw left in data before the end releases it. Answers the begin; drew()
    // is what the draw answered (false when it did not run).
    Zkad::ErrorStatus representation(TevDbDispRep* rep, const ZkDbObjectId& id,
                                     TevDispRepTData& data,
                                     const std::function<void()>& afterBegin = nullptr,
                                     const std::function<void()>& beforeEnd = nullptr) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        opened_ = static_cast<bool>(entity);
        data.entity = entity.object();
        const Zkad::ErrorStatus es = tevBeginDisplayRep(rep, &context_, &data);
        if (afterBegin) afterBegin();
        drew_ = es == Zkad::eOk && rep->draw(&data);
        if (beforeEnd) beforeEnd();
        tevEndDisplayRep(rep, &context_, &data);
        return es;
    }
    bool drew() const { return drew_; }

private:
    ZkGiRecorder own_; // before the context, which pops into it when it goes
    ZkGiRecorder* recorder_;
    TevDrawContext context_;
    bool opened_ = false;
    bool drew_ = false;
};

// What one object draws through the display system (OneDraw::object), for a test that needs
// nothing else of the draw; *drew, when given, takes what the draw answered.
inline std::vector<ZkGiPrimitive> drawnPrimitives(ZkDbDatabase* db, const ZkDbObjectId& id,
                                                  const DrawOptions& options = DrawOptions(),
                                                  bool* drew = nullptr) {
    OneDraw draw(db, options);
    const bool answer = draw.object(id);
    if (drew) *drew = answer;
    return draw.primitives();
}
