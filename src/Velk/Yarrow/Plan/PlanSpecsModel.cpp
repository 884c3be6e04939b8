/*
 * Loads the selected product's specs and opens one of them by way of a cached file, as two
 * coroutines that report through the changed signal. Each takes a number from its own counter
 * before it waits and compares it afterwards, so an answer overtaken by a newer request, or by a
 * change of product or account, is discarded. A finished list is stored with the product it came
 * from, and opening a row depends on that record. State set on the way is read back through
 * content(), which picks the one page to show.
 */
#include "PlanSpecsModel.h"

#include "CachedSpecFile.h"
#include "PlanFailureText.h"

#include <Velk/Documents/MarkdownController.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <QPointer>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace velk {

PlanSpecsModel::PlanSpecsModel(YarrowPreference& preference, MarkdownController& markdown, QObject* parent)
    : QObject(parent)
    , m_preference(preference)
    , m_markdown(markdown)
{
    connect(&m_markdown, &MarkdownController::pathChanged, this, &PlanSpecsModel::changed);
    // Another product or account, chosen anywhere, takes the list away at once.
    connect(&m_preference.context(), &YarrowContext::changed, this, &PlanSpecsModel::productLeft);
}

void PlanSpecsModel::productLeft(YarrowContext::Change change)
{
    // Makes a reload still waiting for its answer fail its check, so the old product's specs can't
    // arrive after the list is cleared.
    ++m_loadGeneration;
    m_error.reset();
    // Another product of the same account loads at once, from the event loop as the change is still
    // under way; another account's products are not known yet, and the screen starts afresh with them.
    m_loading = change == YarrowContext::Change::product;
    // Comes after the error and loading flags are set, because it emits changed and listeners read
    // all of them at once.
    dropList();
    if (m_loading)
        QMetaObject::invokeMethod(this, [this] { [[maybe_unused]] auto task = reload(); }, Qt::QueuedConnection);
}

PlanSpecsModel::Content PlanSpecsModel::content() const
{
    // With specs already listed, loading alone doesn't count, so a reload leaves them in view. An
    // error does take precedence over a list that is still held.
    if (m_loading && m_specs.isEmpty())
        return Content::loading;
    if (m_error)
        return Content::error;
    return m_specs.isEmpty() ? Content::empty : Content::list;
}

bool PlanSpecsModel::isShowing(const yarrow::YarrowSpecSummary& summary) const
{
    const auto& path = m_markdown.path();
    // Only the file name is compared, not the folder; it is derived from the spec's id, so a
    // changed title makes no difference.
    return path && path->fileName() == CachedSpecFile::fileName(summary.id);
}

QCoro::Task<void> PlanSpecsModel::reload()
{
    const quint64 generation = ++m_loadGeneration;
    YarrowContext& context = m_preference.context();
    auto target = context.target();
    if (!target) {
        // The counter has already moved on, so an earlier load will no longer clear this flag
        // itself.
        setLoading(false);
        setError(m_preference.selectedApp() ? u"Connect Yarrow in Settings to see specs."_s
                                            : u"Pick a product from the switcher to see its specs."_s);
        co_return;
    }
    const yarrow::YarrowClient& client = target->client;
    const yarrow::YarrowApp& app = target->app;
    setLoading(true);
    setError(std::nullopt);
    // The model may be destroyed while the request is out. This pointer lives in the coroutine and
    // is tested first, before any member is read.
    const QPointer<PlanSpecsModel> self(this);
    auto request = client.specs(app.slug);
    auto list = co_await request;
    if (!self || generation != m_loadGeneration || !context.isCurrent(target->generation))
        co_return;
    if (list) {
        // Stable, so specs with equal or absent dates keep the order in which the service sent
        // them.
        std::stable_sort(list->begin(), list->end(), &PlanSpecsModel::updatedNewerFirst);
        m_specs = std::move(*list);
        m_loadedProduct = target->product();
        m_preference.setRateLimit(client.lastRateLimit());
    } else {
        // A failed load leaves the earlier specs and their product in place; the error is what
        // content() then reports.
        m_preference.noticeFailure(client, list.error());
        m_error = planFailureText(list.error());
    }
    // Assigned directly rather than through setLoading, so the list, its product and the end of
    // loading are announced by one signal.
    m_loading = false;
    Q_EMIT changed();
}

void PlanSpecsModel::dropList()
{
    m_specs.clear();
    m_loadedProduct.reset();
    // An open still on its way was pressed on a row that is gone: its answer shows nothing.
    ++m_openGeneration;
    m_openingID.reset();
    Q_EMIT changed();
}

void PlanSpecsModel::cancelLoad()
{
    // Only the list load is dropped. An open under way has its own counter and goes on.
    ++m_loadGeneration;
    setLoading(false);
}

// The summary is taken by value because the coroutine outlives the call, and the row or list it
// came from may be gone by the time the answer arrives.
QCoro::Task<void> PlanSpecsModel::open(yarrow::YarrowSpecSummary summary)
{
    // A row opens for the product it was listed for, only while that product is still chosen and the
    // row is still listed.
    const auto listed = [&](const yarrow::YarrowSpecSummary& spec) { return spec.id == summary.id; };
    if (!m_loadedProduct || std::none_of(m_specs.cbegin(), m_specs.cend(), listed))
        co_return;
    YarrowContext& context = m_preference.context();
    // Asks for the target by the generation the list was loaded under, not simply for the current
    // one, so a spec id is never sent with another product's slug.
    auto target = context.targetFor(m_loadedProduct->generation);
    if (!target)
        co_return;
    const yarrow::YarrowClient& client = target->client;
    const yarrow::YarrowApp& app = target->app;
    const quint64 generation = ++m_openGeneration;
    m_openingID = summary.id;
    Q_EMIT changed();
    const QPointer<PlanSpecsModel> self(this);
    auto request = client.spec(app.slug, summary.id);
    const auto spec = co_await request;
    // A later click owns the pane and the spinner; another product or account owns the screen.
    if (!self || generation != m_openGeneration || !context.isCurrent(target->generation))
        co_return;
    // Cleared before the outcome is looked at, so success, a refused request and a failed file
    // write all end the row's opening state.
    m_openingID.reset();
    if (!spec) {
        m_preference.noticeFailure(client, spec.error());
        setError(planFailureText(spec.error()));
        co_return;
    }
    m_preference.setRateLimit(client.lastRateLimit());
    const auto file = CachedSpecFile::write(*spec);
    if (!file) {
        setError(file.error());
        co_return;
    }
    m_markdown.open(*file, spec->title);
    Q_EMIT changed();
}

// Two specs without a date compare as equal, which keeps this a valid strict ordering for the
// sort.
bool PlanSpecsModel::updatedNewerFirst(const yarrow::YarrowSpecSummary& a, const yarrow::YarrowSpecSummary& b)
{
    if (!a.updatedAt)
        return false;
    return !b.updatedAt || *a.updatedAt > *b.updatedAt;
}

QString PlanSpecsModel::metaLine(const yarrow::YarrowSpecSummary& summary, const QDateTime& now)
{
    QStringList parts;
    if (summary.repo && !summary.repo->isEmpty())
        parts << *summary.repo;
    if (summary.updatedAt)
        parts << shortRelativeDate(*summary.updatedAt, now);
    return parts.join(u" · "_s);
}

// Units are tried from largest to smallest and the count is rounded down. Ten days ago is 864000
// seconds: less than a month's 2592000 but at least a week's 604800, and the division gives 1, so
// "1 wk. ago". Months count as 30 days and years as 365.
QString PlanSpecsModel::shortRelativeDate(const QDateTime& date, const QDateTime& now)
{
    struct Unit {
        qint64 seconds;
        const char16_t* one;
        const char16_t* many;
    };
    static constexpr std::array units{
        Unit{365 * 86400, u"yr.", u"yr."}, Unit{30 * 86400, u"mo.", u"mo."}, Unit{7 * 86400, u"wk.", u"wk."},
        Unit{86400, u"day", u"days"},      Unit{3600, u"hr.", u"hr."},        Unit{60, u"min.", u"min."},
        Unit{1, u"sec.", u"sec."},
    };
    // Negative for a date in the past, which decides between "ago" and "in" at the end.
    const qint64 difference = now.secsTo(date);
    const qint64 distance = std::llabs(difference);
    // The fallback matters only for a distance of zero, which reaches no unit and reads "in 0
    // sec.".
    Unit chosen = units.back();
    for (const Unit& unit : units) {
        if (distance >= unit.seconds) {
            chosen = unit;
            break;
        }
    }
    const qint64 count = distance / chosen.seconds;
    const QString amount = QString::number(count) + u' ' + QString::fromUtf16(count == 1 ? chosen.one : chosen.many);
    return difference < 0 ? amount + u" ago"_s : u"in "_s + amount;
}

void PlanSpecsModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT changed();
}

void PlanSpecsModel::setError(const std::optional<QString>& error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT changed();
}

} // namespace velk
