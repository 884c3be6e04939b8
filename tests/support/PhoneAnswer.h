#pragma once

#include <VelkSync/AnswerRecord.h>
#include <VelkSync/AttentionPromptRecord.h>

#include <QDateTime>
#include <QUuid>

namespace velk::test {

// The record the phone companion writes when its user answers the prompt.
inline sync::AnswerRecord phoneAnswer(const sync::AttentionPromptRecord& prompt, const QString& text)
{
    sync::AnswerRecord record;
    record.answerId = QUuid::createUuid();
    record.promptId = prompt.promptId;
    record.kind = prompt.kind;
    record.text = text;
    record.createdAt = QDateTime::currentDateTimeUtc();
    record.createdByDeviceName = QStringLiteral("Test phone");
    return record;
}

} // namespace velk::test
