// Terminal output scanned for in-band agent requests: the same requests must come out however the
// bytes are cut, and only those that carry the terminal's token.
#include "FuzzCheck.h"

#include <Velk/AgentChannel/VelkAskOSCScanner.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <QStringList>

using velk::VelkAskOSCScanner;
using velk::VelkAskRequest;

namespace {

const QByteArray token = QByteArrayLiteral("fuzz-token");

QStringList scan(QByteArrayView bytes, FuzzedDataProvider* cuts)
{
    QStringList ids;
    VelkAskOSCScanner scanner(token);
    scanner.onRequest = [&ids](const VelkAskRequest& request) {
        VELK_FUZZ_CHECK(request.token == QString::fromLatin1(token));
        VELK_FUZZ_CHECK(velk::isValidRequestId(request.id));
        ids.append(request.id);
    };
    if (!cuts) {
        scanner.feed(bytes);
        return ids;
    }
    while (!bytes.isEmpty()) {
        const qsizetype size = std::min<qsizetype>(bytes.size(), cuts->ConsumeIntegralInRange(1, 64));
        scanner.feed(bytes.first(size));
        bytes = bytes.sliced(size);
    }
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto bytes = input.ConsumeBytes<char>(input.ConsumeIntegralInRange<size_t>(0, size));
    const QByteArrayView output(bytes.data(), static_cast<qsizetype>(bytes.size()));
    VELK_FUZZ_CHECK(scan(output, nullptr) == scan(output, &input));
    return 0;
}
