#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <memory>
#include <type_traits>
#include <utility>

namespace velk {

// Runs `handler` on `context`'s thread once `future` has finished, with its result; a future
// cancelled without a result, or a context destroyed first, runs nothing. The returned future
// finishes after the handler, or is cancelled when it never runs.
//
// Qt 6.4's QFuture::then runs a continuation at once when it finds the future finished and then
// stores it as well, so a worker thread that finished the future meanwhile runs it a second time;
// with a context object the second run starts a promise already moved away and crashes. A watcher
// hears of the end exactly once, so futures finished on other threads are followed only here.
template <typename T, typename Handler>
QFuture<void> afterFinished(const QFuture<T>& future, QObject* context, Handler handler)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> result = done->future();
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done, handler = std::move(handler)]() mutable {
                         watcher->deleteLater();
                         const QFuture<T> finished = watcher->future();
                         if constexpr (std::is_void_v<T>) {
                             if (finished.isCanceled())
                                 return;
                             handler();
                         } else {
                             if (finished.resultCount() == 0)
                                 return;
                             handler(finished.result());
                         }
                         done->finish();
                     });
    watcher->setFuture(future);
    return result;
}

} // namespace velk
