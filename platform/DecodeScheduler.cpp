/*
 * Runs picture jobs on a thread pool, holding jobs back while others run and the summed cost would
 * pass a budget. submit queues a job and starts whatever fits; each job that ends gives its cost
 * back and starts the next ones from its pool thread. One mutex guards the queue and the counters,
 * and the work itself runs outside it.
 */
#include "platform/DecodeScheduler.h"

#include <QMutex>
#include <QPromise>
#include <QThreadPool>

#include <list>
#include <vector>

namespace {
struct Job
{
    qint64 cost = 0;
    std::function<Picture()> work;
    QPromise<Picture> promise;
};
} // namespace

struct DecodeScheduler::State : std::enable_shared_from_this<State>
{
    QThreadPool *pool = nullptr;
    qint64 budget = 0;
    QMutex mutex;
    qint64 inFlight = 0;  // the costs of the jobs started and not yet done
    int running = 0;
    bool closed = false;
    std::list<std::shared_ptr<Job>> waiting;

    // The waiting jobs that fit now, in the order they came; the caller
    // starts them outside the lock.
    std::vector<std::shared_ptr<Job>> takeStartable()
    {
        std::vector<std::shared_ptr<Job>> start;
        for (auto it = waiting.begin(); it != waiting.end();) {
            const std::shared_ptr<Job> &job = *it;
            // A job cancelled while waiting leaves the queue on the next pass; its cost is never
            // counted.
            if (job->promise.isCanceled()) {
                job->promise.finish();
                it = waiting.erase(it);
                continue;
            }
            // With nothing running, even a job over the budget starts, or it would wait forever.
            // With budget 100 and 70 in flight, a cost of 40 is passed over while a later 30
            // starts.
            if (running > 0 && inFlight + job->cost > budget) {
                ++it;
                continue;
            }
            inFlight += job->cost;
            ++running;
            start.push_back(job);
            it = waiting.erase(it);
        }
        return start;
    }

    void launch(const std::vector<std::shared_ptr<Job>> &jobs)
    {
        for (const std::shared_ptr<Job> &job : jobs) {
            // The captured self keeps the state alive for jobs that outlast the scheduler.
            pool->start([self = shared_from_this(), job] {
                if (!job->promise.isCanceled())
                    job->promise.addResult(job->work());
                job->promise.finish();
                std::vector<std::shared_ptr<Job>> next;
                {
                    QMutexLocker lock(&self->mutex);
                    self->inFlight -= job->cost;
                    --self->running;
                    if (!self->closed)
                        next = self->takeStartable();
                }
                self->launch(next);
            });
        }
    }
};

DecodeScheduler::DecodeScheduler(qint64 budget, QThreadPool *pool)
    : m_state(std::make_shared<State>())
{
    m_state->pool = pool ? pool : QThreadPool::globalInstance();
    m_state->budget = budget;
}

DecodeScheduler::~DecodeScheduler()
{
    std::list<std::shared_ptr<Job>> dropped;
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->closed = true;
        dropped.swap(m_state->waiting);
    }
    // Jobs never started end as cancelled, so a wait on their futures returns.
    for (const std::shared_ptr<Job> &job : dropped) {
        job->promise.future().cancel();
        job->promise.finish();
    }
}

QFuture<Picture> DecodeScheduler::submit(qint64 cost, std::function<Picture()> job)
{
    auto j = std::make_shared<Job>();
    // A negative cost would lower inFlight and let too much start.
    j->cost = std::max<qint64>(0, cost);
    j->work = std::move(job);
    j->promise.start();
    QFuture<Picture> future = j->promise.future();
    std::vector<std::shared_ptr<Job>> start;
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->waiting.push_back(std::move(j));
        start = m_state->takeStartable();
    }
    m_state->launch(start);
    return future;
}
