/*
 * Reads message bytes into mail records on a pool of two threads and prepares each record's search
 * text there as well. Each read hands back a future that holds the record, or the exception the
 * read raised. The destructor waits for every read still running.
 */
#include "store/MailReaders.h"

#include <memory>

namespace {
// Two readers keep ahead of the one thread that writes to the store.
constexpr int Readers = 2;
}  // namespace

TMailReaders::TMailReaders() { m_pool.setMaxThreadCount(Readers); }

TMailReaders::~TMailReaders() { m_pool.waitForDone(); }

std::future<TMailRecord> TMailReaders::Read(QByteArray bytes) {
    // The promise cannot be copied, so it is shared with the task; this keeps the task copyable
    // for the pool.
    auto record = std::make_shared<std::promise<TMailRecord>>();
    std::future<TMailRecord> result = record->get_future();
    m_pool.start([record, bytes = std::move(bytes)] {
        try {
            TMailRecord read = ReadReceivedMail(bytes);
            read.searchText = PrepareSearchText(read.filterMsg);
            record->set_value(std::move(read));
        } catch (...) {
            // Any failure is stored in the future, so the caller's get() raises it again.
            record->set_exception(std::current_exception());
        }
    });
    return result;
}
