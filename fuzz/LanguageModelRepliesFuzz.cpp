// Replies of the language-model servers: a streamed body cut into lines at random, each line read as
// every payload the backends expect, and the field readers they share.
#include "FuzzCheck.h"

#include <Velk/Detection/JsonFields.h>
#include <Velk/Detection/LineSplitter.h>
#include <Velk/Detection/OllamaPayloads.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

using namespace velk;

namespace {

void readReply(const QByteArray& json)
{
    ollama::ChatChunk::decode(json);
    ollama::ErrorPayload::decode(json);
    ollama::SuggestRepliesPayload::decode(json);
    ollama::ActivityPayload::decode(json);
    ollama::AttentionPayload::decode(json);
    ollama::TagsResponse::decode(json);
    ollama::PullPayload::decode(json);
    const auto object = JsonFields::object(json);
    if (!object)
        return;
    for (auto member = object->begin(); member != object->end(); ++member) {
        const QString key = member.key();
        JsonFields::requiredText(*object, key);
        JsonFields::requiredBool(*object, key);
        JsonFields::requiredTextList(*object, key);
        JsonFields::optionalText(*object, key);
        JsonFields::optionalTextList(*object, key);
        JsonFields::optionalInteger(*object, key);
        JsonFields::textList(member.value());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const qsizetype limit = input.ConsumeIntegralInRange<qsizetype>(1, 4096);
    const auto bytes = input.ConsumeBytes<char>(input.ConsumeIntegralInRange<size_t>(0, size));
    QByteArrayView body(bytes.data(), static_cast<qsizetype>(bytes.size()));

    // Cut anywhere, the lines must be the body's own lines, each within the limit.
    LineSplitter splitter(limit);
    QByteArray joined;
    while (!body.isEmpty() && !splitter.overflowed()) {
        const qsizetype piece = std::min<qsizetype>(body.size(), input.ConsumeIntegralInRange(1, 300));
        const bool accepted = splitter.append(body.first(piece));
        VELK_FUZZ_CHECK(accepted == !splitter.overflowed());
        body = body.sliced(piece);
        while (const auto line = splitter.takeLine()) {
            VELK_FUZZ_CHECK(!line->contains('\n'));
            VELK_FUZZ_CHECK(line->size() <= limit);
            readReply(*line);
            joined += *line + '\n';
        }
    }
    const QByteArrayView whole(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (splitter.overflowed()) {
        // Only a line longer than the limit may stop the splitter.
        const auto lines = whole.toByteArray().split('\n');
        VELK_FUZZ_CHECK(std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.size() > limit; }));
        return 0;
    }
    if (const auto rest = splitter.takeRest()) {
        VELK_FUZZ_CHECK(!rest->isEmpty() && !rest->contains('\n'));
        readReply(*rest);
        joined += *rest;
    }
    VELK_FUZZ_CHECK(joined == whole);
    readReply(joined);
    return 0;
}
