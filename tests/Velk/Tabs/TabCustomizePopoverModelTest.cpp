// The customization popover's rules, for terminal and browser tabs: the name as a draft committed
// trimmed, colour and icon at once, the reset, and what is filed under the tab's folder.
#include "../Sessions/SessionStoreFixture.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Tabs/TabCustomizePopoverModel.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using namespace velk;

namespace {

class TabCustomizePopoverModelTest : public ::testing::Test, public test::SessionStoreFixture {
protected:
    // Members are initialised in the order they are declared, and the base classes before them:
    // home is ready for folder, and folder for session. Swapping the two members would hand the
    // session an unset path.
    QString folder = home.filePath(u"proj"_s);
    std::unique_ptr<TerminalSession> session = [this] {
        QDir().mkpath(folder);
        return makeSession(folder);
    }();

    // Reads what is stored on disk for a folder, not what the session holds in memory. A missing
    // key gives an empty object, so isEmpty() on the result means the folder has no entry.
    QJsonObject savedFor(const QString& path)
    {
        // Writes pending changes out first; without this the file could still hold the state
        // before the last change.
        persistence.flushNow();
        const QJsonObject byCwd =
            QJsonDocument::fromJson(read(dataFile(u"tab-customizations.json"_s))).object().value(u"byCwd"_s).toObject();
        return byCwd.value(path).toObject();
    }
};

TEST_F(TabCustomizePopoverModelTest, TheNameIsCommittedTrimmedAndBlanksMeanNoName)
{
    TabCustomizePopoverModel model(*session);
    model.loadDraft();
    EXPECT_EQ(model.draftName(), u""_s);
    EXPECT_EQ(model.placeholder(), u"Terminal"_s);
    // Whitespace at both ends goes, but the space inside "api server" stays. Nothing left after
    // trimming is stored as no name at all, not as an empty one.
    const struct {
        QString typed;
        std::optional<QString> stored;
    } cases[] = {
        {u"  Build  "_s, u"Build"_s},
        {u"api server"_s, u"api server"_s},
        {u" \n\t "_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        model.setDraftName(c.typed);
        // Typing alone changes nothing on the tab.
        session->setCustomTitle(u"before"_s);
        // The tab is called "before" at this point, so a nullopt afterwards proves that the commit
        // removed a name and did not merely leave one unset.
        model.commitName();
        EXPECT_EQ(session->customTitle(), c.stored);
        // The field keeps what was typed.
        EXPECT_EQ(model.draftName(), c.typed);
        // Goes by the raw draft: a field with just spaces still offers the clear button, although
        // its commit stores no name.
        EXPECT_EQ(model.showsClearButton(), !c.typed.isEmpty());
    }
    // The last case left the tab without a name, so one is committed again for the checks on the
    // file and the second model.
    model.setDraftName(u"  Build  "_s);
    model.commitName();
    EXPECT_EQ(savedFor(folder).value(u"customTitle"_s).toString(), u"Build"_s);

    // Opened again, the field holds the stored name.
    TabCustomizePopoverModel reopened(*session);
    reopened.loadDraft();
    EXPECT_EQ(reopened.draftName(), u"Build"_s);
}

TEST_F(TabCustomizePopoverModelTest, TheClearButtonDropsTheNameAtOnce)
{
    session->setCustomTitle(u"old"_s);
    TabCustomizePopoverModel model(*session);
    model.loadDraft();
    EXPECT_TRUE(model.showsClearButton());
    // No commitName() follows: clearing reaches the tab directly, unlike typing.
    model.clearName();
    EXPECT_EQ(model.draftName(), u""_s);
    EXPECT_FALSE(model.showsClearButton());
    EXPECT_EQ(session->customTitle(), std::nullopt);
}

TEST_F(TabCustomizePopoverModelTest, ExactlyOneSwatchIsRingedAndAPickAppliesAtOnce)
{
    TabCustomizePopoverModel model(*session);
    // Asks the model for fresh swatches on each call, since the selected flag is worked out for
    // the tab's tint at that moment. Collecting a list also catches two rings or none.
    const auto ringed = [&] {
        QStringList names;
        for (const TintSwatch& swatch : model.swatches())
            if (swatch.selected)
                names.append(swatch.toolTip);
        return names;
    };
    QStringList tips;
    for (const TintSwatch& swatch : model.swatches())
        tips.append(swatch.toolTip);
    EXPECT_EQ(tips, (QStringList{u"No colour"_s, u"Slate"_s, u"Aqua"_s, u"Mint"_s, u"Citrus"_s, u"Amber"_s,
                                 u"Coral"_s, u"Rose"_s, u"Lilac"_s}));
    EXPECT_EQ(ringed(), QStringList{u"No colour"_s});
    model.pickTint(sync::TabTint::coral);
    EXPECT_EQ(session->tintColorID(), sync::TabTint::coral);
    EXPECT_EQ(ringed(), QStringList{u"Coral"_s});
    // Picking the current colour again keeps it; it does not switch the tint off. Going back takes
    // the "No colour" swatch, that is nullopt.
    model.pickTint(sync::TabTint::coral);
    EXPECT_EQ(ringed(), QStringList{u"Coral"_s});
    // The tint is filed by name under the tab's folder, without a commit.
    EXPECT_EQ(savedFor(folder).value(u"tintColorID"_s).toString(), u"coral"_s);
    model.pickTint(std::nullopt);
    EXPECT_EQ(ringed(), QStringList{u"No colour"_s});

    model.pickIcon(u"bolt"_s);
    EXPECT_EQ(session->iconSymbolName(), u"bolt"_s);
    model.pickIcon(std::nullopt);
    EXPECT_EQ(session->iconSymbolName(), std::nullopt);
}

TEST_F(TabCustomizePopoverModelTest, ResetClearsEverythingAndTheCommitOnClosingKeepsNoName)
{
    session->setCustomTitle(u"named"_s);
    TabCustomizePopoverModel model(*session);
    model.loadDraft();
    model.pickTint(sync::TabTint::mint);
    model.pickIcon(u"bolt"_s);
    // Makes sure an entry exists before the reset, or finding none at the end would prove nothing.
    EXPECT_FALSE(savedFor(folder).isEmpty());
    // This draft is never committed. The reset has to empty it too, since otherwise the commit on
    // closing would write "half-typ" to the tab that was just reset.
    model.setDraftName(u"half-typ"_s);
    model.resetToDefault();
    EXPECT_EQ(model.draftName(), u""_s);
    EXPECT_EQ(session->customTitle(), std::nullopt);
    EXPECT_EQ(session->tintColorID(), std::nullopt);
    EXPECT_EQ(session->iconSymbolName(), std::nullopt);
    model.commitName();
    EXPECT_EQ(session->customTitle(), std::nullopt);
    // Nothing left to remember: the folder's entry is gone.
    EXPECT_TRUE(savedFor(folder).isEmpty());
}

TEST_F(TabCustomizePopoverModelTest, OnlyATabWithoutAFolderWarnsThatItWillNotRemember)
{
    EXPECT_FALSE(TabCustomizePopoverModel(*session).showsNoFolderWarning());
    // Customizations are filed by folder, so an empty one leaves no key to store them under.
    const auto homeless = makeSession(u""_s);
    EXPECT_TRUE(TabCustomizePopoverModel(*homeless).showsNoFolderWarning());
    EXPECT_EQ(TabCustomizePopoverModel(*session).clearHelp(), u"Clear and use the shell-set title"_s);
    EXPECT_EQ(TabCustomizePopoverModel::noFolderWarning,
              u"This tab won't remember its settings — no working directory."_s);
}

TEST(TabCustomizePopoverModel, ABrowserTabsNameIsADraftCommittedTrimmedAndColourAndIconApplyAtOnce)
{
    auto session = BrowserSession::makeStandalone(QUuid::createUuid());
    // The page title and the custom name are separate: the first is the placeholder and comes back
    // as the display title when the second is cleared.
    session->setTitle(u"Page title"_s);
    session->setCustomTitle(u"Mine"_s);
    TabCustomizePopoverModel model(*session);
    model.loadDraft();
    EXPECT_EQ(model.draftName(), u"Mine"_s);
    EXPECT_EQ(model.placeholder(), u"Page title"_s);
    EXPECT_EQ(model.clearHelp(), u"Clear and use the page title"_s);
    EXPECT_FALSE(model.showsNoFolderWarning()) << "a browser tab is kept with its window";

    model.setDraftName(u"  Docs \n"_s);
    EXPECT_EQ(session->customTitle(), u"Mine"_s) << "typing alone changes nothing";
    model.commitName();
    EXPECT_EQ(session->customTitle(), u"Docs"_s);
    model.setDraftName(u"   "_s);
    model.commitName();
    EXPECT_EQ(session->customTitle(), std::nullopt) << "spaces only give the page title back";
    EXPECT_EQ(session->displayTitle(), u"Page title"_s);

    // "Kept" is typed but not committed, and that is enough to show the clear button.
    model.setDraftName(u"Kept"_s);
    EXPECT_TRUE(model.showsClearButton());
    model.clearName();
    EXPECT_EQ(model.draftName(), QString());
    EXPECT_FALSE(model.showsClearButton());
    EXPECT_EQ(session->customTitle(), std::nullopt);

    model.pickTint(sync::TabTint::mint);
    model.pickIcon(u"star"_s);
    EXPECT_EQ(session->tintColorID(), sync::TabTint::mint);
    EXPECT_EQ(session->iconSymbolName(), u"star"_s);
    const QList<TintSwatch> swatches = model.swatches();
    // Stops the test here if the count is off, because at(3) below needs the element to exist.
    // Index 3 is Mint, after No colour, Slate and Aqua.
    ASSERT_EQ(swatches.size(), 9);
    EXPECT_EQ(swatches.first().toolTip, u"No colour"_s);
    EXPECT_EQ(swatches.at(3).tint, sync::TabTint::mint);
    EXPECT_TRUE(swatches.at(3).selected);
    EXPECT_FALSE(swatches.first().selected);
    model.pickIcon(std::nullopt);
    EXPECT_EQ(session->iconSymbolName(), std::nullopt);

    // The draft is left uncommitted on purpose, so the commit after the reset would bring "Gone"
    // back if the reset had not emptied the field.
    model.setDraftName(u"Gone"_s);
    model.pickIcon(u"star"_s);
    model.resetToDefault();
    model.commitName();
    EXPECT_EQ(session->customTitle(), std::nullopt) << "closing after a reset keeps no name";
    EXPECT_EQ(session->tintColorID(), std::nullopt);
    EXPECT_EQ(session->iconSymbolName(), std::nullopt);
    EXPECT_TRUE(model.swatches().first().selected);

    // A tab closed under an open popover leaves it nothing to read or write.
    model.setDraftName(u"Late"_s);
    // The model outlives its tab from here on. Commits and picks must then do nothing, and reads
    // fall back to an empty placeholder, no icon and the "No colour" swatch, even right after
    // coral was picked.
    session.reset();
    model.commitName();
    model.pickTint(sync::TabTint::coral);
    EXPECT_EQ(model.placeholder(), QString());
    EXPECT_EQ(model.iconSymbolName(), std::nullopt);
    EXPECT_TRUE(model.swatches().first().selected);
}

} // namespace
