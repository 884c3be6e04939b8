#pragma once

#include <QString>
#include <QUrl>

#include <variant>

namespace velk {

// What a terminal's diagram pane shows: a diagram text file, or source text an agent sent.
struct DiagramSource {
    struct File {
        QUrl url;
        friend bool operator==(const File&, const File&) = default;
    };
    struct Inline {
        QString text;
        friend bool operator==(const Inline&, const Inline&) = default;
    };

    std::variant<File, Inline> kind;

    // The pane's caption: the file's name, or the first word of the source's first line
    // ("diagram" when there is none).
    QString label() const;

    friend bool operator==(const DiagramSource&, const DiagramSource&) = default;
};

} // namespace velk
