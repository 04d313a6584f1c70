// Writes the program's default alarm sound: a short two-note chime as a 16-bit mono WAVE file.
// Run by the build; the sound is made from these few numbers, not taken from anywhere.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Pi = 3.14159265358979323846;

struct Note
{
    double start; // seconds
    double frequency; // Hz
    double length; // seconds
};

// Little-endian, low byte first, as RIFF needs: 0x1234 is written as 0x34, 0x12.
void put16(std::vector<unsigned char> &out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Copies exactly four characters, without the terminating zero.
void putTag(std::vector<unsigned char> &out, const char *tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}

} // namespace

int main(int argc, char **argv)
{
    // Exit code 2 means wrong use; 1 means a file that cannot be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: makealarmchime OUTPUT.wav\n");
        return 2;
    }
    // A bell-like tone: the fundamental with two softer partials, struck and dying away.
    const Note notes[] = { { 0.0, 1046.5, 0.9 }, { 0.35, 784.0, 1.1 }, { 0.8, 1046.5, 0.8 } };
    const double total = 1.6;
    // 1.6 s at 22050 Hz gives 35280 samples, and later notes are cut at this end: the third starts
    // at sample 17640, and its 17640 samples end exactly there.
    const int count = static_cast<int>(total * SampleRate);
    std::vector<double> mix(static_cast<size_t>(count), 0.0);
    for (const Note &note : notes) {
        const int first = static_cast<int>(note.start * SampleRate);
        const int length = static_cast<int>(note.length * SampleRate);
        for (int i = 0; i < length && first + i < count; ++i) {
            const double t = double(i) / SampleRate;
            // The volume rises linearly over the first 5 ms (about 110 samples), then falls off
            // exponentially, to about 0.017 after 0.9 s.
            const double attack = std::fmin(1.0, t / 0.005);
            const double decay = std::exp(-4.5 * t);
            const double tone = std::sin(2 * Pi * note.frequency * t)
                + 0.35 * std::sin(2 * Pi * 2.0 * note.frequency * t)
                + 0.15 * std::sin(2 * Pi * 3.01 * note.frequency * t);
            // Overlapping notes add up, so the sum can leave -1..1, although each note alone stays
            // within 0.3 × 1.5 = 0.45.
            mix[static_cast<size_t>(first + i)] += 0.3 * attack * decay * tone;
        }
    }

    std::vector<unsigned char> pcm;
    pcm.reserve(mix.size() * 2);
    for (double s : mix) {
        const double clipped = std::fmax(-1.0, std::fmin(1.0, s));
        // The signed value is stored by its bit pattern: -1.0 becomes -32767, written as 0x8001.
        put16(pcm, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clipped * 32767))));
    }

    std::vector<unsigned char> wav;
    putTag(wav, "RIFF");
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // samples, which is 70596 for 70560 bytes of PCM.
    put32(wav, static_cast<std::uint32_t>(36 + pcm.size()));
    putTag(wav, "WAVE");
    putTag(wav, "fmt ");
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 1); // mono
    put32(wav, SampleRate);
    // Byte rate and block align for one 16-bit channel: 22050 × 2 = 44100 bytes per second, and 2
    // bytes per frame.
    put32(wav, SampleRate * 2);
    put16(wav, 2);
    put16(wav, 16);
    putTag(wav, "data");
    put32(wav, static_cast<std::uint32_t>(pcm.size()));
    wav.insert(wav.end(), pcm.begin(), pcm.end());

    std::FILE *file = std::fopen(argv[1], "wb");
    // A failure to open the file, write all bytes or close it is reported with the system's
    // reason.
    if (!file || std::fwrite(wav.data(), 1, wav.size(), file) != wav.size() || std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
