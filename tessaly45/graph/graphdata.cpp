#include "tessaly45/graph/graphdata.h"

#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphevents.h"
#include "tevbase/spatialindex.h"
#include "zk/db/database.h"

#include <utility>

const TevDatabaseDataPartKey TevbGraphDrawingData::kPartKey{"TevbGraphDrawingData"};

TevbGraphDrawingData::TevbGraphDrawingData() = default;

// The message object stops hearing the drawing before anything it feeds goes away; a
// registration still put off is dropped with them.
TevbGraphDrawingData::~TevbGraphDrawingData() {
    deferred_ = nullptr;
    if (messageObject_) messageObject_->stop();
    databaseReactor_.reset();
    messageObject_.reset();
    graphManager_.reset();
    if (memberIndex_) memberIndex_->clear();
    memberIndex_.reset();
    if (foreignMemberIndex_) foreignMemberIndex_->clear();
    foreignMemberIndex_.reset();
}

Zkad::ErrorStatus TevbGraphDrawingData::initialize() {
    graphManager_ = std::make_unique<TevbRgGraphManager>(owner());
    memberIndex_ = std::make_unique<TevSpatialIndex>(database(), 1, 16.0);
    foreignMemberIndex_ = std::make_unique<TevSpatialIndex>(database(), 1, 16.0);
    messageObject_ = std::make_unique<TevbRgMsgGraph>(graphManager_.get(), memberIndex_.get(),
                                                      foreignMemberIndex_.get());
    databaseReactor_ = std::make_unique<TevbRgGraphDatabaseReactor>(database());
    tevbHearModifiedObjects(database());
    return messageObject_->start();
}

void TevbGraphDrawingData::deferRegistration(std::function<void()> registration) {
    deferred_ = std::move(registration);
    if (deferred_ && database()) database()->noticeNextChange();
}

void TevbGraphDrawingData::runDeferred() const {
    // Taken out first: the registration asks for the graph and the indexes itself.
    std::function<void()> registration = std::move(deferred_);
    deferred_ = nullptr;
    registration();
}
