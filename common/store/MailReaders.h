#pragma once
// Reads received messages into mail records on a small pool of threads of their own, so the next
// messages are read while one is stored: reading a message costs about as much as storing it.
#include "store/MailRecord.h"

#include <QThreadPool>
#include <future>

class TMailReaders {
public:
    TMailReaders();
    // Waits for the reads under way.
    ~TMailReaders();
    TMailReaders(const TMailReaders&) = delete;
    TMailReaders& operator=(const TMailReaders&) = delete;

    // The record ReadReceivedMail makes of `bytes`, read on a pool thread.
    std::future<TMailRecord> Read(QByteArray bytes);

private:
    QThreadPool m_pool;
};
