#pragma once
// The store the storing benchmark runs on: ten active rules of every kind, contacts for the
// sender tests, and a large store grown from the stored corpus.

// Adds the folders, contacts and ten active rules.
void AddBenchRules();
// Grows the Mail table to `rows` rows by copying its rows with new UIDs (their attachment rows
// are copied with one-byte data, so the indexes grow as in a real store).
void GrowStore(int rows);
