#pragma once

#include "tevbase/databasedata.h"

#include <memory>

class TevSpatialIndex;
class TevbRgGraphDatabaseReactor;
class TevbRgGraphManager;
class TevbRgMsgGraph;

// The connectivity graph's share of a drawing's data: the graph manager, the two member
// indexes (members, and the foreign members of other modules), the message object that feeds
// them from the drawing's events, and the database reactor.
class TevbGraphDrawingData : public TevDatabaseDataPart {
public:
    static const TevDatabaseDataPartKey kPartKey;

    TevbGraphDrawingData();
    ~TevbGraphDrawingData() override;
    // Makes the graph manager, the two member indexes, the message object and the database
    // reactor, in that order, and starts the message object (its status).
    Zkad::ErrorStatus initialize() override;

    TevbRgGraphManager* graphManager() const { return graphManager_.get(); }
    TevSpatialIndex* getMemberIndex() const { return memberIndex_.get(); }
    TevSpatialIndex* getForeignMemberIndex() const { return foreignMemberIndex_.get(); }
    TevbRgGraphDatabaseReactor* getDatabaseReactor() const { return databaseReactor_.get(); }
    TevbRgMsgGraph* getMessageObject() const { return messageObject_.get(); }

private:
    std::unique_ptr<TevbRgMsgGraph> messageObject_;
    std::unique_ptr<TevbRgGraphManager> graphManager_;
    std::unique_ptr<TevSpatialIndex> memberIndex_;
    std::unique_ptr<TevSpatialIndex> foreignMemberIndex_;
    std::unique_ptr<TevbRgGraphDatabaseReactor> databaseReactor_;
};
