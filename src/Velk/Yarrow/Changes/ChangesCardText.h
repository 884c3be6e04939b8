#pragma once

#include <Velk/Yarrow/Pins/BellPresenter.h>
#include <VelkYarrow/YarrowChangesRecords.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace velk {

// What a pull-request card and its author row show and where its title leads, without widgets.
class ChangesCardText {
public:
    ChangesCardText() = delete;

    enum class AvatarKind { image, initial, none };

    // Where a pull request opens: nowhere, in the user's default browser, or in the browser pane of a
    // terminal of the window (which the window then selects).
    struct Target {
        enum class Kind { nothing, systemBrowser, terminalPane };

        Kind kind = Kind::nothing;
        QUrl url;
        QUuid session;

        friend bool operator==(const Target&, const Target&) = default;
    };

    // "just now", then whole minutes, hours, days (up to 29) and months of 30 days, each with " ago";
    // measured from the last event, else the last update, else the creation; empty without any.
    static QString relativeAge(const yarrow::YarrowPullRequest& pr, const QDateTime& now);
    // "#42 · repo · Draft", the repository only when asked for.
    static QString metaLine(const yarrow::YarrowPullRequest& pr, bool showRepo);
    // The names of the pull request's tags in the order of `featureTags`, joined by " · ".
    static QString tagLine(const yarrow::YarrowPullRequest& pr, const QList<yarrow::YarrowFeatureTag>& featureTags);
    static BellPresenter::Entity bellEntity(const yarrow::YarrowPullRequest& pr);

    static QString authorText(const std::optional<QString>& login);
    static AvatarKind avatarKind(const std::optional<QString>& login, const std::optional<QUrl>& avatarURL);
    // The login's first character, upper-cased; empty for an empty login.
    static QString initial(const QString& login);

    // Only web addresses open; the window's shown terminal is preferred, then its first terminal tab,
    // then the default browser.
    static Target target(const std::optional<QUrl>& htmlURL, const std::optional<QUuid>& activeSession,
                         const QList<QUuid>& terminalSessions);
};

} // namespace velk
