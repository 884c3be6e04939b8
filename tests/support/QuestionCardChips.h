#pragma once

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/AnswerSurface/QuestionCard.h>

#include <QStringList>

namespace velk::test {

// The card's suggested-answer chip that says `text`, or null.
inline GlassButton* chip(QuestionCard& card, const QString& text)
{
    for (GlassButton* chip : card.chips())
        if (chip->text() == text)
            return chip;
    return nullptr;
}

inline QStringList chipTexts(QuestionCard& card)
{
    QStringList texts;
    for (GlassButton* chip : card.chips())
        texts.append(chip->text());
    return texts;
}

} // namespace velk::test
