/*
 * Turns score text into a Score. Read splits each line into words, dropping anything from a word
 * that starts with '#'. Line handles top-level keywords itself and hands every other line to
 * whichever instrument, phrase or pattern block was opened last. Instruments, phrases and patterns
 * are looked up by name or number at the point of use, so they must be defined before they are
 * referred to. Patterns are filled channel by channel from copies of phrase cells, with optional
 * transposition, instrument override, repeats, or an echo of another channel. Finish then checks
 * the orders, the fit instrument and that each instrument has a synth recipe.
 */
#include "tools/songmaker/Score.h"

#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace songmaker {
namespace {

using Words = std::vector<std::string>;

// Echo writes this effect number, with the pan value as its parameter, into each echoed note's
// effect column.
constexpr uint8_t kSetPanning = 8;  // effect 8xx

using xm::Cell;

// Splits on whitespace and stops at the first word starting with '#', so '#' only starts a comment
// at the beginning of a word. A blank line gives no words.
Words Split(const std::string& line) {
    Words words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        if (word[0] == '#') break;
        words.push_back(word);
    }
    return words;
}

// Parses the whole text in the given base. std::stol throws when there is no leading number, and
// the end check rejects trailing characters such as in '12x'. Results are narrowed to 32 bits.
int32_t Integer(const std::string& text, int base = 10) {
    size_t end = 0;
    long value = std::stol(text, &end, base);
    if (end != text.size()) throw std::runtime_error("not a number: " + text);
    return static_cast<int32_t>(value);
}

// key=value words into a map; a word without "=" is an error.
std::map<std::string, std::string> KeyValues(const Words& words, size_t from) {
    std::map<std::string, std::string> values;
    for (size_t i = from; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        if (eq == std::string::npos) throw std::runtime_error("expected key=value: " + words[i]);
        // If a key appears twice, the later value overwrites the earlier one. A value may be
        // empty, as in 'fit='.
        values[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
    return values;
}

// Removes each key as it reads it, so whatever remains afterwards is a setting nothing asked for.
// NoneLeft reports the first of those in sorted order.
int32_t Take(std::map<std::string, std::string>& values, const std::string& key, int32_t fallback) {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    int32_t value = Integer(it->second);
    values.erase(it);
    return value;
}

void NoneLeft(const std::map<std::string, std::string>& values) {
    if (!values.empty()) throw std::runtime_error("unknown setting " + values.begin()->first);
}

// Note names as the tracker writes them: C-4 is note 49.
uint8_t NoteNumber(const std::string& name) {
    // Note names take two characters each in this string, so a match at an odd offset (such as
    // '-C') straddles two names and is rejected. Example: F#3 is found at offset 12, giving 3*12 +
    // 6 + 1 = 43. Octaves 0 to 7 span notes 1 to 96.
    static const std::string kLetters = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (name.size() != 3 || name[2] < '0' || name[2] > '7') throw std::runtime_error("bad note " + name);
    const size_t at = kLetters.find(name.substr(0, 2));
    if (at == std::string::npos || at % 2) throw std::runtime_error("bad note " + name);
    return static_cast<uint8_t>((name[2] - '0') * 12 + at / 2 + 1);
}

// Digits map to 0-9 and capital letters to 10-35, so 'A' is effect 10. Lowercase letters are
// refused.
uint8_t EffectNumber(char letter) {
    if (letter >= '0' && letter <= '9') return letter - '0';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A' + 10;
    throw std::runtime_error(std::string("bad effect ") + letter);
}

// One phrase token into its cells (".N" gives N empty ones).
void AddCells(const std::string& token, uint8_t instrument, std::vector<Cell>& cells) {
    std::istringstream parts(token);
    std::string head, suffix;
    std::getline(parts, head, '/');
    // '.N' inserts N empty cells at once, so '.4' adds four rows. A bare '.' falls through and
    // becomes a single cell that can still carry suffixes.
    if (head.size() > 1 && head[0] == '.') {
        if (token.find('/') != std::string::npos) throw std::runtime_error("a run of empty rows takes no suffix");
        cells.insert(cells.end(), Integer(head.substr(1)), Cell{});
        return;
    }
    Cell cell;
    // A key-off gets no instrument. A note takes the phrase's instrument, which ChannelLine may
    // replace later.
    if (head == "==") {
        cell.note = xm::kNoteOff;
    } else if (head != ".") {
        cell.note = NoteNumber(head);
        cell.instrument = instrument;
    }
    while (std::getline(parts, suffix, '/')) {
        // Each suffix is one letter plus two hex digits. 'v' fills the volume column with 0x10 +
        // value, so v20 becomes 0x30. Any other letter sets the effect column, and a later effect
        // suffix overwrites an earlier one.
        if (suffix.size() != 3) throw std::runtime_error("bad suffix /" + suffix);
        const int32_t value = Integer(suffix.substr(1), 16);
        if (suffix[0] == 'v') {
            if (value > 0x40) throw std::runtime_error("volume above 40: " + token);
            cell.volume = static_cast<uint8_t>(0x10 + value);
        } else {
            cell.effect = EffectNumber(suffix[0]);
            cell.param = static_cast<uint8_t>(value);
        }
    }
    cells.push_back(cell);
}

// Word 0 is the volenv or panenv keyword and is skipped. Example: 'volenv 0:64 8:32 sustain=1'
// gives two points, the on and sustain flags, and sustain index 1. With no points, any sustain or
// loop index fails the range check below; without one, the default envelope is returned.
xmwriter::Envelope ReadEnvelope(const Words& words) {
    xmwriter::Envelope e;
    int32_t sustain = -1, loopStart = -1, loopEnd = -1;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.rfind("sustain=", 0) == 0) {
            sustain = Integer(w.substr(8));
        } else if (w.rfind("loop=", 0) == 0) {
            const size_t dash = w.find('-');
            loopStart = Integer(w.substr(5, dash - 5));
            loopEnd = Integer(w.substr(dash + 1));
        } else {
            const size_t colon = w.find(':');
            if (colon == std::string::npos) throw std::runtime_error("expected tick:value: " + w);
            e.points.push_back({static_cast<uint16_t>(Integer(w.substr(0, colon))),
                                static_cast<uint16_t>(Integer(w.substr(colon + 1)))});
        }
    }
    const int32_t count = static_cast<int32_t>(e.points.size());
    if (count > 12) throw std::runtime_error("more than 12 points");
    for (int32_t i = 1; i < count; ++i) {
        if (e.points[i].tick <= e.points[i - 1].tick) throw std::runtime_error("points must move forward");
    }
    for (const auto& point : e.points) {
        if (point.value > 64) throw std::runtime_error("envelope value above 64");
    }
    // Indices left unset stay at -1 and pass these checks. A given index must name an existing
    // point.
    if (sustain >= count || loopEnd >= count || loopStart > loopEnd) {
        throw std::runtime_error("envelope point index out of range");
    }
    if (count == 0) return e;
    e.flags = xm::kEnvelopeOn;
    if (sustain >= 0) e.flags |= xm::kEnvelopeSustain, e.sustain = static_cast<uint8_t>(sustain);
    if (loopStart >= 0) {
        e.flags |= xm::kEnvelopeLoop;
        e.loopStart = static_cast<uint8_t>(loopStart);
        e.loopEnd = static_cast<uint8_t>(loopEnd);
    }
    return e;
}

// The cells of a phrase, one per row, in the order written. Their notes and instruments are only
// adjusted when they are copied into a pattern.
struct Phrase {
    std::vector<Cell> cells;
};

// What a score starts from: no orders, patterns or instruments yet, the
// Amiga period table unless the score says otherwise.
Score EmptyScore() {
    Score score;
    xmwriter::Module& m = score.module;
    m.tracker = "songmaker";
    // Eight channels is the default, which a song line's channels= setting replaces.
    m.channels = 8;
    m.linearPeriods = false;
    m.orders.clear();
    m.patterns.clear();
    return score;
}

class Reader {
public:
    // Lines are numbered from 1, and any exception a line raises (std::stol's included) is
    // rethrown with that number. Errors from Finish carry no line number.
    Score Read(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        int32_t number = 0;
        while (std::getline(in, line)) {
            ++number;
            try {
                Line(Split(line));
            } catch (const std::exception& e) {
                throw std::runtime_error("score line " + std::to_string(number) + ": " + e.what());
            }
        }
        Finish();
        return std::move(score_);
    }

private:
    enum class Block { kNone, kInstrument, kPhrase, kPattern };

    // Keywords are tested before the current block. So a keyword line both ends the block in
    // progress and is handled at top level. Any other line belongs to the last instrument, phrase
    // or pattern opened; before any block it is an error.
    void Line(const Words& w) {
        if (w.empty()) return;
        const std::string& key = w[0];
        if (key == "title") {
            score_.module.title = w.size() > 1 ? std::string(w[1]) : "";
            // Title words are rejoined with single spaces, so runs of spaces collapse to one.
            for (size_t i = 2; i < w.size(); ++i) score_.module.title += " " + w[i];
        } else if (key == "song") {
            Song(w);
        } else if (key == "order") {
            // Order entries are narrowed to 8 bits. Finish checks them against the patterns.
            for (size_t i = 1; i < w.size(); ++i) score_.module.orders.push_back(static_cast<uint8_t>(Integer(w[i])));
        } else if (key == "instrument") {
            NewInstrument(w);
        } else if (key == "phrase") {
            NewPhrase(w);
        } else if (key == "pattern") {
            NewPattern(w);
        } else if (block_ == Block::kInstrument) {
            InstrumentLine(w);
        } else if (block_ == Block::kPhrase) {
            // Phrase lines append cells, so a phrase can be spread over several lines.
            for (const std::string& token : w) AddCells(token, phraseInstrument_, phrases_[phraseName_].cells);
        } else if (block_ == Block::kPattern) {
            ChannelLine(w);
        } else {
            throw std::runtime_error("unexpected " + key);
        }
    }

    void Song(const Words& w) {
        auto values = KeyValues(w, 1);
        // Indexing with a missing fit key yields an empty name, which Finish rejects. The key is
        // erased so NoneLeft does not report it.
        fitName_ = values["fit"];
        values.erase("fit");
        xmwriter::Module& m = score_.module;
        m.speed = static_cast<uint16_t>(Take(values, "speed", 6));
        m.tempo = static_cast<uint16_t>(Take(values, "tempo", 125));
        m.restart = static_cast<uint16_t>(Take(values, "restart", 0));
        // The channel count sizes each pattern created after this line, so the song line must come
        // before any pattern.
        m.channels = Take(values, "channels", 8);
        score_.size = Take(values, "size", 0);
        NoneLeft(values);
    }

    void NewInstrument(const Words& w) {
        if (w.size() != 2) throw std::runtime_error("instrument takes one name");
        if (instrumentIndex_.count(w[1])) throw std::runtime_error("instrument defined twice: " + w[1]);
        // Instrument numbers start at 1 in the order the instruments are defined, because 0 in a
        // cell's instrument column means none. Finish subtracts 1 to get the fit index.
        instrumentIndex_[w[1]] = static_cast<uint8_t>(score_.module.instruments.size() + 1);
        xmwriter::Instrument ins;
        ins.name = w[1];
        ins.samples.push_back(xmwriter::Sample{});
        ins.samples[0].name = w[1];
        ins.samples[0].eightBit = true;
        score_.module.instruments.push_back(ins);
        // recipes grows alongside instruments so the two share an index. The empty Recipe stays
        // until a synth line fills it, which Finish checks.
        score_.recipes.push_back(Recipe{});
        block_ = Block::kInstrument;
    }

    void InstrumentLine(const Words& w) {
        // block_ is only kInstrument after NewInstrument has pushed an instrument, so back() is
        // the instrument this block describes.
        xmwriter::Instrument& ins = score_.module.instruments.back();
        const std::string& key = w[0];
        if (key == "synth") {
            if (w.size() < 2) throw std::runtime_error("synth needs a recipe");
            // A second synth line replaces the first recipe entirely.
            score_.recipes.back() = Recipe{w[1], KeyValues(w, 2)};
        } else if (key == "sample") {
            auto values = KeyValues(w, 1);
            xmwriter::Sample& s = ins.samples[0];
            s.volume = static_cast<uint8_t>(Take(values, "volume", 64));
            s.panning = static_cast<uint8_t>(Take(values, "pan", 128));
            s.finetune = static_cast<int8_t>(Take(values, "finetune", 0));
            NoneLeft(values);
        } else if (key == "volenv") {
            ins.volumeEnvelope = ReadEnvelope(w);
        } else if (key == "panenv") {
            ins.panningEnvelope = ReadEnvelope(w);
        } else if (key == "vibrato") {
            auto values = KeyValues(w, 1);
            ins.vibratoType = static_cast<uint8_t>(Take(values, "type", 0));
            ins.vibratoSweep = static_cast<uint8_t>(Take(values, "sweep", 0));
            ins.vibratoDepth = static_cast<uint8_t>(Take(values, "depth", 0));
            ins.vibratoRate = static_cast<uint8_t>(Take(values, "rate", 0));
            NoneLeft(values);
        } else if (key == "fadeout" && w.size() == 2) {
            ins.fadeout = static_cast<uint16_t>(Integer(w[1]));
        } else {
            throw std::runtime_error("unknown instrument setting " + key);
        }
    }

    // Returns the 1-based instrument number.
    uint8_t InstrumentNamed(const std::string& name) const {
        auto it = instrumentIndex_.find(name);
        if (it == instrumentIndex_.end()) throw std::runtime_error("no instrument " + name);
        return it->second;
    }

    void NewPhrase(const Words& w) {
        if (w.size() != 3 || w[2].rfind("ins=", 0) != 0) throw std::runtime_error("phrase <name> ins=<instrument>");
        if (phrases_.count(w[1])) throw std::runtime_error("phrase defined twice: " + w[1]);
        phraseName_ = w[1];
        // The ins= instrument is resolved here, so it must be defined above the phrase.
        phraseInstrument_ = InstrumentNamed(w[2].substr(4));
        // Creates the empty phrase, so it exists and is guarded against redefinition even if no
        // cell lines follow.
        phrases_[phraseName_];
        block_ = Block::kPhrase;
    }

    void NewPattern(const Words& w) {
        if (w.size() != 3 || w[2].rfind("rows=", 0) != 0) throw std::runtime_error("pattern <n> rows=<rows>");
        const int32_t index = Integer(w[1]);
        // Patterns must be numbered 0, 1, 2, ... in order, so the number written always equals the
        // pattern's index in the module.
        if (index != static_cast<int32_t>(score_.module.patterns.size())) {
            throw std::runtime_error("patterns must come in order");
        }
        xm::Pattern p;
        p.rows = Integer(w[2].substr(5));
        // Cells are stored row by row, one per channel, and all start empty. Channels that never
        // get a line stay empty.
        p.cells.assign(static_cast<size_t>(p.rows * score_.module.channels), Cell{});
        score_.module.patterns.push_back(p);
        block_ = Block::kPattern;
    }

    Cell& At(int32_t row, int32_t channel) {
        xm::Pattern& p = score_.module.patterns.back();
        // Channels are 1-based. With 8 channels, row 2, channel 3 is cell 2*8 + 3 - 1 = 18.
        return p.cells[static_cast<size_t>(row * score_.module.channels + channel - 1)];
    }

    void ChannelLine(const Words& w) {
        const int32_t channel = Integer(w[0]);
        if (channel < 1 || channel > score_.module.channels) throw std::runtime_error("no channel " + w[0]);
        const int32_t rows = score_.module.patterns.back().rows;
        // An echo line has exactly six words, as in '4 echo 1 3 v20 p40'. It is not held to
        // filling the rows.
        if (w.size() == 6 && w[1] == "echo") {
            Echo(channel, Integer(w[2]), Integer(w[3]), w[4], w[5]);
            return;
        }
        // Group 1 is the phrase name, 2 a signed transpose, 4 an instrument name and 6 a repeat
        // count. Example: 'bass-12@lead*2' plays phrase bass an octave down, with instrument lead,
        // twice.
        static const std::regex kRef(R"(([A-Za-z_][A-Za-z0-9_]*)([+-][0-9]+)?(@([A-Za-z0-9_]+))?(\*([0-9]+))?)");
        int32_t row = 0;
        for (size_t i = 1; i < w.size(); ++i) {
            std::smatch m;
            if (!std::regex_match(w[i], m, kRef)) throw std::runtime_error("bad phrase reference " + w[i]);
            auto it = phrases_.find(m[1]);
            if (it == phrases_.end()) throw std::runtime_error("no phrase " + std::string(m[1]));
            // A leading '+' is dropped before parsing; a '-' stays.
            const int32_t transpose = m[2].matched ? Integer(m[2].str().substr(m[2].str()[0] == '+')) : 0;
            const uint8_t instrument = m[4].matched ? InstrumentNamed(m[4]) : 0;
            const int32_t repeats = m[6].matched ? Integer(m[6]) : 1;
            for (int32_t r = 0; r < repeats; ++r) {
                // Each cell is a copy, so transposing never changes the stored phrase.
                for (Cell cell : it->second.cells) {
                    if (row >= rows) throw std::runtime_error("channel " + w[0] + " runs past the pattern's end");
                    // Empty and key-off cells pass through unchanged. Only real notes are
                    // transposed and given the override instrument, and they must land in 1..96.
                    if (cell.note && cell.note != xm::kNoteOff) {
                        const int32_t note = cell.note + transpose;
                        if (note < 1 || note > 96) throw std::runtime_error("transposed out of range: " + w[i]);
                        cell.note = static_cast<uint8_t>(note);
                        if (instrument) cell.instrument = instrument;
                    }
                    At(row++, channel) = cell;
                }
            }
        }
        // Each channel line must fill exactly the pattern's rows. Running past the end fails
        // inside the loop; stopping short fails here.
        if (row != rows) throw std::runtime_error("channel " + w[0] + " fills " + std::to_string(row) + " rows");
    }

    // A quieter copy of another channel's notes, some rows later and
    // panned elsewhere: the tracker's echo.
    void Echo(int32_t channel, int32_t source, int32_t delay, const std::string& volume, const std::string& pan) {
        if (source < 1 || source > score_.module.channels) throw std::runtime_error("no channel to echo");
        if (volume.size() != 3 || volume[0] != 'v') throw std::runtime_error("echo volume is vXX");
        if (pan.size() != 3 || pan[0] != 'p') throw std::runtime_error("echo panning is pXX");
        // vXX becomes volume column 0x10 + XX, as in AddCells. pXX becomes the set-panning
        // parameter.
        const uint8_t level = static_cast<uint8_t>(0x10 + Integer(volume.substr(1), 16));
        const uint8_t panning = static_cast<uint8_t>(Integer(pan.substr(1), 16));
        const int32_t rows = score_.module.patterns.back().rows;
        // Reads the source channel as it stands now, so the source's line must come earlier in the
        // pattern. Rows before the delay, and rows whose source row is empty, keep what the echo
        // channel already held. Example: with delay 2, source row 0 goes to row 2, and notes in
        // the source's last two rows are dropped.
        for (int32_t row = delay; row < rows; ++row) {
            const Cell& from = At(row - delay, source);
            if (!from.note) continue;
            Cell copy;
            copy.note = from.note;
            copy.instrument = from.instrument;
            // A key-off is copied bare, with no volume or panning.
            if (from.note != xm::kNoteOff) {
                copy.volume = level;
                copy.effect = kSetPanning;
                copy.param = panning;
            }
            At(row, channel) = copy;
        }
    }

    // Runs once after all lines, when references to later definitions can be checked. Each order
    // must name a defined pattern, fit must name an instrument (stored 0-based), and each
    // instrument needs a synth recipe.
    void Finish() {
        const xmwriter::Module& m = score_.module;
        if (m.orders.empty()) throw std::runtime_error("no order");
        for (uint8_t order : m.orders) {
            if (order >= m.patterns.size()) throw std::runtime_error("order names a missing pattern");
        }
        if (fitName_.empty()) throw std::runtime_error("song needs fit=<instrument>");
        score_.fit = InstrumentNamed(fitName_) - 1;
        if (score_.recipes.size() != score_.module.instruments.size()) throw std::runtime_error("recipe missing");
        for (size_t i = 0; i < score_.recipes.size(); ++i) {
            if (score_.recipes[i].kind.empty()) {
                throw std::runtime_error("instrument " + score_.module.instruments[i].name + " has no synth");
            }
        }
    }

    // Starts from EmptyScore, so its defaults hold for anything the score leaves out.
    Score score_ = EmptyScore();
    // The block that non-keyword lines feed. It stays kNone until the first instrument, phrase or
    // pattern line.
    Block block_ = Block::kNone;
    // Maps an instrument name to its 1-based instrument number.
    std::map<std::string, uint8_t> instrumentIndex_;
    std::map<std::string, Phrase> phrases_;
    // The phrase currently receiving cells and the instrument number its notes get.
    std::string phraseName_;
    uint8_t phraseInstrument_ = 0;
    std::string fitName_;
};

}  // namespace

// A fresh Reader is made for each call, so no state carries over between scores.
Score ReadScore(const std::string& text) { return Reader().Read(text); }

}  // namespace songmaker
