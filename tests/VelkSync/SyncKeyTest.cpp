/*
 * Checks that sealed text opens only with the key and the place name it was sealed under, and that
 * a record survives the trip into a stored JSON document and back. The first test uses SyncKey
 * alone. The second sends one record through SyncDocument with a key, then lays the resulting
 * document over a stored one. No server is involved.
 */
#include <VelkSync/SyncDocument.h>
#include <VelkSync/SyncKey.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk::sync {
namespace {

TEST(SyncKey, OpensOnlyWhatItSealedForTheSamePlace)
{
    const SyncKey key = SyncKey::generate();
    const SyncKey other = SyncKey::generate();
    const QByteArray sealed = key.seal("hunter2", "Answer:A/text");

    EXPECT_EQ(key.open(sealed, "Answer:A/text"), QByteArray("hunter2"));
    EXPECT_NE(key.seal("hunter2", "Answer:A/text"), sealed); // a fresh nonce every time
    EXPECT_EQ(other.open(sealed, "Answer:A/text"), std::nullopt);
    EXPECT_EQ(key.open(sealed, "Answer:B/text"), std::nullopt);
    // Flipping a single bit of the last byte must make open give nullopt, not slightly changed
    // text.
    QByteArray altered = sealed;
    altered[altered.size() - 1] = char(altered.back() ^ 1);
    EXPECT_EQ(key.open(altered, "Answer:A/text"), std::nullopt);
    EXPECT_EQ(key.open(sealed.left(20), "Answer:A/text"), std::nullopt);

    EXPECT_FALSE(SyncKey::fromBytes(QByteArray(31, 'k')));
    EXPECT_TRUE(SyncKey::fromBytes(QByteArray(32, 'k')));
}

TEST(SyncDocument, SealsEncryptedValuesAndKeepsTheRest)
{
    const SyncKey key = SyncKey::generate();
    SyncRecord record{u"Answer"_s, u"A1"_s, std::nullopt, {{u"kind"_s, u"yesNo"_s}}, {{u"text"_s, u"y"_s}}};
    const QJsonObject document = SyncDocument::fromRecord(record, key);
    // The id joins record type and name with a colon: "Answer" and "A1" give "Answer:A1".
    EXPECT_EQ(document.value(u"_id"_s), QJsonValue(u"Answer:A1"_s));
    EXPECT_FALSE(document.contains(u"text"_s));
    EXPECT_TRUE(document.value(u"sealed"_s).toObject().value(u"text"_s).isString());
    EXPECT_EQ(SyncDocument::toRecord(document, key).value(), record);

    // A failed open names the document, so a caller can tell which one it could not read.
    const auto wrongKey = SyncDocument::toRecord(document, SyncKey::generate());
    ASSERT_FALSE(wrongKey);
    EXPECT_EQ(wrongKey.error().documentId, u"Answer:A1"_s);
    EXPECT_FALSE(SyncDocument::toRecord(document, std::nullopt));

    // Saving only the changed keys keeps stored fields the update does not carry.
    const QJsonObject stored{{u"_id"_s, u"Answer:A1"_s}, {u"_rev"_s, u"3-x"_s}, {u"choiceIndex"_s, 2},
                             {u"sealed"_s, QJsonObject{{u"note"_s, u"n"_s}}}};
    // Keys of the second argument are added to the first, and "sealed" is merged key by key
    // instead of being replaced: {note} and {text} give both.
    const QJsonObject merged = SyncDocument::mergedOnto(stored, document);
    EXPECT_EQ(merged.value(u"_rev"_s), QJsonValue(u"3-x"_s));
    EXPECT_EQ(merged.value(u"choiceIndex"_s), QJsonValue(2));
    EXPECT_EQ(merged.value(u"kind"_s), QJsonValue(u"yesNo"_s));
    EXPECT_EQ(merged.value(u"sealed"_s).toObject().keys(), (QStringList{u"note"_s, u"text"_s}));
}

} // namespace
} // namespace velk::sync
