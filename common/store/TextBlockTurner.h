#pragma once
// Turns the full blocks of text signatures into slices on a thread of its own, so that the store
// step whose message filled a block does not wait for it. A block's signatures and texts are read
// and turned outside any write lock; only the writing takes it, after a check that no message of
// the block changed meanwhile (MailTextIndex::ApplyTurn). A turn that fails or never ran costs the
// search nothing but speed: the block's signature rows stay where the search reads them, and the
// next turn, or the next program that sets the store up, turns the block.
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

class TextBlockTurner {
public:
    TextBlockTurner() = default;
    ~TextBlockTurner();  // finishes the block under way; one only asked for is left to the next turn
    TextBlockTurner(const TextBlockTurner&) = delete;
    TextBlockTurner& operator=(const TextBlockTurner&) = delete;

    // Turns every full block of the store in `storeDir` not turned yet (after the commit that
    // filled one, so that the turn sees its last message).
    void Request(const QString& storeDir);
    // Returns once nothing is asked for or under way.
    void Wait();

private:
    void Run();
    bool Stopping();
    void TurnFullBlocks(const QString& storeDir);
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    QString m_asked;     // the store to turn next; empty when none
    bool m_busy = false;
    bool m_stop = false;
};
