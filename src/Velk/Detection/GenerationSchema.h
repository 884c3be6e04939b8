#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace velk {

// The structure a model fills in guided generation: its fields in the order the model produces
// them, each with the guide (description) shown to the model with the schema.
struct GenerationSchema {
    enum class FieldType { text, boolean, textList };

    struct Field {
        QString name;
        FieldType type = FieldType::text;
        QString guide;

        friend bool operator==(const Field&, const Field&) = default;
    };

    QString name;
    QList<Field> fields;

    // Whether every field is present in the generated object with its type.
    bool matches(const QJsonObject& generated) const;

    friend bool operator==(const GenerationSchema&, const GenerationSchema&) = default;
};

} // namespace velk
