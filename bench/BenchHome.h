#pragma once

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Sessions/SessionPersistence.h>

#include <QString>
#include <QTemporaryDir>

namespace velk::bench {

// A temporary home with the XDG folders Velk uses, set in the environment, so a benchmark never
// touches the user's files. Made before the QApplication, which reads them.
class BenchHome {
public:
    BenchHome();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The process-wide services a session store relies on, installed while this object lives. Made after
// the QApplication.
class BenchServices {
public:
    BenchServices();
    ~BenchServices();

private:
    SessionPersistence m_persistence;
    Keychain m_keychain;
    LLMPreference m_preference;
    LocalLLM m_localLLM;
};

} // namespace velk::bench
