#pragma once

#include "tevbase/databasedata.h"

#include <functional>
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

    // Each of these first runs a registration put off (deferRegistration): whoever asks for the
    // graph, an index or what feeds them gets them with the drawing's members in.
    TevbRgGraphManager* graphManager() const { return afterRegistration(graphManager_); }
    TevSpatialIndex* getMemberIndex() const { return afterRegistration(memberIndex_); }
    TevSpatialIndex* getForeignMemberIndex() const {
        return afterRegistration(foreignMemberIndex_);
    }
    TevbRgGraphDatabaseReactor* getDatabaseReactor() const {
        return afterRegistration(databaseReactor_);
    }
    TevbRgMsgGraph* getMessageObject() const { return afterRegistration(messageObject_); }
    // The graph manager and the message object for their mode flags alone (the manager's
    // suspend, collections and forced-search flags; the message object's tracking and notice
    // flags and its class subscriptions), which a put-off registration leaves as it finds
    // them: asking for these does not run it.
    TevbRgGraphManager* graphManagerForFlags() const { return graphManager_.get(); }
    TevbRgMsgGraph* messageObjectForFlags() const { return messageObject_.get(); }

    // Puts off the registration of the drawing's members (a drawing opened to be read):
    // `registration` runs once, at the first request of the graph manager, an index, the
    // message object or the reactor above, or before the drawing's first change, whichever
    // comes first (the drawing is asked for that notice here).
    void deferRegistration(std::function<void()> registration);
    bool isRegistrationDeferred() const { return static_cast<bool>(deferred_); }
    // Runs a registration put off, once; nothing when none is.
    void registerDeferred() const {
        if (deferred_) runDeferred();
    }

private:
    void runDeferred() const;
    template <class T> T* afterRegistration(const std::unique_ptr<T>& held) const {
        registerDeferred();
        return held.get();
    }

    mutable std::function<void()> deferred_;
    std::unique_ptr<TevbRgMsgGraph> messageObject_;
    std::unique_ptr<TevbRgGraphManager> graphManager_;
    std::unique_ptr<TevSpatialIndex> memberIndex_;
    std::unique_ptr<TevSpatialIndex> foreignMemberIndex_;
    std::unique_ptr<TevbRgGraphDatabaseReactor> databaseReactor_;
};
