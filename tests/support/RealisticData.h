#pragma once
#include <cstddef>
#include <string>

namespace testing_support {

// Data as shops have it, the same for the same seed: what a link carries in real use,
// so that a measurement on it means something (a compressed link shrinks a counter
// like "Товар 000123" far more than real names).

// A wares directory file in Windows-1251 with CR LF: "code;name;barcode;;price", the
// name made of a product word, one or two descriptive words, a brand and a size out of
// a vocabulary of a few hundred words, the barcode a random EAN-13 (its check digit
// right), the price in roubles and kopecks in the extra fifth field.
std::string WaresDirectory(unsigned seed, int rows);

// A scan journal as the terminal simulator keeps it (journal.txt: UTF-8, LF, nine
// fields: barcode; quantity; operation; employee; address; document; ware; date and
// time; special field): scans of random wares of WaresDirectory(seed, wares) at
// rising times, with random identifiers.
std::string TerminalJournal(unsigned seed, int lines, int wares);

// A file of that size: its first half text (wares directory lines), its second half
// random bytes, as an already compressed file looks.
std::string MixedFile(unsigned seed, std::size_t bytes);

}  // namespace testing_support
