#pragma once

#include "platform/PictureLoader.h"

#include <QFuture>
#include <QtGlobal>

#include <functional>
#include <memory>

class QThreadPool;

// Runs picture decodes on a thread pool while the working memory they are
// estimated to need stays within a budget: each decode starts as soon as
// its cost fits beside those running, so a slow one holds back no other
// that fits, and one decode always runs, however costly.
//
// Decodes still waiting when the scheduler goes never start (their futures
// finish without a picture); those running finish on their own and touch
// nothing but what their job owns.
class DecodeScheduler
{
public:
    static constexpr qint64 DefaultBudget = 256ll << 20;

    explicit DecodeScheduler(qint64 budget = DefaultBudget, QThreadPool *pool = nullptr);
    ~DecodeScheduler();
    DecodeScheduler(const DecodeScheduler &) = delete;
    DecodeScheduler &operator=(const DecodeScheduler &) = delete;

    // Starts job now or once cost fits. A future cancelled before its job
    // starts leaves the job unrun.
    QFuture<Picture> submit(qint64 cost, std::function<Picture()> job);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
