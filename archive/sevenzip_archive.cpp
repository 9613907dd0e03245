#include "archive/sevenzip_archive.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "Bcj2.h"
#include "Bra.h"
#include "Delta.h"
#include "Lzma2Dec.h"
#include "LzmaDec.h"
#include "Ppmd7.h"
#include "core/utf.h"

namespace core {

namespace {

constexpr uint32_t start_header_size = 32;
// Headers hold the entries' names and sizes: about a hundred bytes an entry, so some
// twenty thousand entries. More is no archive of ROMs, and could cost up to thirty times
// as much memory once listed.
constexpr uint64_t largest_header = 2u << 20;
constexpr uint64_t largest_entry = 0x7FFFFFFF;
// The chunks in which packed data is read and filters work.
constexpr uint32_t chunk_size = 64 * 1024;
// A solid block's shape: 7-Zip writes at most four coders (BCJ2 and three LZMA).
constexpr uint32_t most_coders = 4;
constexpr uint32_t most_inputs = 8;
// The least dictionary the LZMA decoder works with (LzmaDec.c keeps it to itself).
constexpr uint32_t lzma_least_dictionary = 4096;
// An entry without data of its own: a folder or an empty file.
constexpr uint32_t no_block = 0xFFFFFFFF;

enum property : uint8_t {
    id_end = 0x00,
    id_header = 0x01,
    id_archive_properties = 0x02,
    id_additional_streams = 0x03,
    id_main_streams = 0x04,
    id_files = 0x05,
    id_pack_info = 0x06,
    id_unpack_info = 0x07,
    id_substreams = 0x08,
    id_size = 0x09,
    id_crc = 0x0A,
    id_folder = 0x0B,
    id_unpack_size = 0x0C,
    id_unpack_count = 0x0D,
    id_empty_stream = 0x0E,
    id_empty_file = 0x0F,
    id_name = 0x11,
    id_encoded_header = 0x17,
    id_dummy = 0x19,
};

enum method_id : uint64_t {
    method_copy = 0x00,
    method_delta = 0x03,
    method_arm64 = 0x0A,
    method_lzma2 = 0x21,
    method_lzma = 0x030101,
    method_ppmd = 0x030401,
    method_bcj = 0x03030103,
    method_bcj2 = 0x0303011B,
    method_arm = 0x03030501,
    method_armt = 0x03030701,
    method_deflate = 0x040108,
    method_aes = 0x06F10701,
};

uint32_t read32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint64_t read64(const uint8_t* p) {
    return read32(p) | uint64_t{read32(p + 4)} << 32;
}

template <typename T>
T* take_array(uint64_t count) {
    if (count > SIZE_MAX / sizeof(T)) return nullptr;
    return new (std::nothrow) T[count ? count : 1]();
}

// The same, charged to what the records may still take: null with exceeded set when the
// block is larger than that.
template <typename T>
T* take_array(uint64_t count, sevenzip_reader::ledger& room) {
    uint64_t taken = count ? count : 1;
    if (taken > room.left / sizeof(T)) {
        room.exceeded = true;
        return nullptr;
    }
    room.left -= taken * sizeof(T);
    return take_array<T>(count);
}

// Why a block for the records was not had.
archive_result failure_of(const sevenzip_reader::ledger& room) {
    return room.exceeded ? archive_result::too_large : archive_result::out_of_memory;
}

// Reads the headers' bytes; any read past the end marks it bad and gives zeros.
struct parser {
    const uint8_t* at;
    const uint8_t* end;
    bool bad = false;

    uint64_t left() const { return static_cast<uint64_t>(end - at); }
    uint8_t byte() {
        if (at == end) {
            bad = true;
            return 0;
        }
        return *at++;
    }
    // 7-Zip's numbers: as many bytes follow as the first one has leading one bits.
    uint64_t number() {
        uint8_t first = byte();
        uint64_t value = 0;
        uint8_t mask = 0x80;
        for (int i = 0; i < 8; i++, mask >>= 1) {
            if ((first & mask) == 0) return value | uint64_t{first & (mask - 1u)} << (8 * i);
            value |= uint64_t{byte()} << (8 * i);
        }
        return value;
    }
    // A count of things that take at least a byte each in what is left.
    uint64_t count() {
        uint64_t n = number();
        if (n > left()) bad = true;
        return bad ? 0 : n;
    }
    uint32_t u32() {
        if (left() < 4) {
            bad = true;
            at = end;
            return 0;
        }
        at += 4;
        return read32(at - 4);
    }
    void skip(uint64_t n) {
        if (n > left()) {
            bad = true;
            at = end;
        } else {
            at += n;
        }
    }
    // A vector of count bits, the first in the top bit of the first byte.
    const uint8_t* bits(uint64_t count) {
        const uint8_t* start = at;
        skip((count + 7) / 8);
        return bad ? nullptr : start;
    }
    // A bit vector that may say "all set" instead.
    const uint8_t* defined(uint64_t count, bool* all) {
        *all = byte() != 0;
        return *all ? nullptr : bits(count);
    }
};

bool bit(const uint8_t* bits, uint64_t index) {
    return (bits[index / 8] >> (7 - index % 8)) & 1;
}

// One coder of a block: the method, its properties and its inputs, one output.
struct coder {
    uint64_t method;
    const uint8_t* props;
    uint32_t props_length;
    uint32_t inputs;
    uint32_t first_input;
    uint64_t size;  // of its output
};

// How a block's coders feed each other, as its folder record says.
struct graph {
    coder coders[most_coders];
    uint32_t coder_count;  // as recorded, possibly more than most_coders
    uint32_t input_count;
    int32_t feeder[most_inputs];  // per input: the coder whose output it takes, or -1 - the packed stream
    uint32_t main;                // the coder whose output is the block's
    uint32_t pack_count;          // packed streams the block takes
    bool complex;                 // more coders or inputs than this reader takes
};

// Reads a folder record into g; damaged when the record is not well-formed, ok otherwise
// (g->complex says whether it can be decoded).
archive_result parse_folder(parser& p, graph* g) {
    uint64_t coders = p.number();
    if (p.bad || coders == 0 || coders > 64) return archive_result::damaged;
    g->coder_count = static_cast<uint32_t>(coders);
    g->complex = coders > most_coders;
    uint64_t inputs = 0;
    for (uint32_t i = 0; i < coders; i++) {
        uint8_t flags = p.byte();
        uint32_t id_size = flags & 0x0F;
        if ((flags & 0xC0) != 0 || id_size > 8) return archive_result::damaged;  // alternatives, reserved
        uint64_t method = 0;
        for (uint32_t b = 0; b < id_size; b++) method = method << 8 | p.byte();
        uint64_t in = 1;
        if (flags & 0x10) {
            in = p.number();
            if (p.number() != 1 || in == 0 || in > 64) return archive_result::damaged;
        }
        const uint8_t* props = nullptr;
        uint64_t props_length = 0;
        if (flags & 0x20) {
            props_length = p.number();
            props = p.at;
            p.skip(props_length);
        }
        if (p.bad) return archive_result::damaged;
        if (i < most_coders) {
            g->coders[i] = {method,
                            props,
                            static_cast<uint32_t>(props_length),
                            static_cast<uint32_t>(in),
                            static_cast<uint32_t>(inputs),
                            0};
        }
        inputs += in;
    }
    g->complex = g->complex || inputs > most_inputs;
    g->input_count = static_cast<uint32_t>(inputs);
    uint64_t binds = coders - 1;
    if (inputs < coders) return archive_result::damaged;
    g->pack_count = static_cast<uint32_t>(inputs - binds);
    bool output_bound[64] = {};
    bool input_used[64 * 64] = {};
    for (uint32_t i = 0; i < most_inputs; i++) g->feeder[i] = INT32_MIN;
    for (uint64_t i = 0; i < binds; i++) {
        uint64_t in = p.number(), out = p.number();
        if (p.bad || in >= inputs || out >= coders || output_bound[out] || input_used[in]) {
            return archive_result::damaged;
        }
        output_bound[out] = input_used[in] = true;
        if (in < most_inputs) g->feeder[in] = static_cast<int32_t>(out);
    }
    for (uint32_t i = 0; i < g->pack_count; i++) {
        uint64_t in = 0;
        if (g->pack_count > 1) {
            in = p.number();
        } else {
            while (in < inputs && input_used[in]) in++;
        }
        if (p.bad || in >= inputs || input_used[in]) return archive_result::damaged;
        input_used[in] = true;
        if (in < most_inputs) g->feeder[in] = -1 - static_cast<int32_t>(i);
    }
    g->main = 0;
    while (g->main < coders && output_bound[g->main]) g->main++;
    if (g->main >= coders) return archive_result::damaged;
    if (g->complex) return archive_result::ok;
    // Every coder must feed the main one, through the others: no loops, none left aside.
    uint32_t reached = 0, stack[most_coders] = {g->main}, depth = 1;
    bool seen[most_coders] = {};
    seen[g->main] = true;
    while (depth > 0) {
        const coder& c = g->coders[stack[--depth]];
        reached++;
        for (uint32_t k = 0; k < c.inputs; k++) {
            int32_t from = g->feeder[c.first_input + k];
            if (from < 0) continue;
            if (seen[from]) return archive_result::damaged;
            seen[from] = true;
            stack[depth++] = static_cast<uint32_t>(from);
        }
    }
    return reached == coders ? archive_result::ok : archive_result::damaged;
}

// The dictionary an LZMA or LZMA2 decoder takes: no larger than the output it makes,
// in which every distance stays, and no smaller than the 4 KiB that the decoder takes
// any smaller recorded dictionary as, whose distances it allows once that much is out.
uint64_t lzma_window(uint32_t dictionary, uint64_t output) {
    uint64_t least = dictionary < lzma_least_dictionary ? lzma_least_dictionary : dictionary;
    return least < output ? least : output;
}

uint32_t lzma2_dictionary(uint8_t prop) {
    return prop == 40 ? 0xFFFFFFFF : (2u | (prop & 1u)) << (prop / 2 + 11);
}

// Whether this reader decodes the coder, and what its dictionary or model takes.
archive_result check_coder(const coder& c, uint64_t* memory) {
    *memory = 0;
    uint32_t inputs = 1;
    switch (c.method) {
    case method_copy:
    case method_bcj:
    case method_arm:
    case method_armt:
    case method_deflate:
        if (c.props_length != 0) return archive_result::unsupported;
        break;
    case method_arm64:
        if ((c.props_length != 0 && c.props_length != 4) || (c.props_length == 4 && read32(c.props) & 3)) {
            return archive_result::unsupported;
        }
        break;
    case method_delta:
        if (c.props_length != 1) return archive_result::unsupported;
        break;
    case method_bcj2:
        if (c.props_length != 0) return archive_result::unsupported;
        inputs = 4;
        break;
    case method_lzma: {
        if (c.props_length != 5 || c.props[0] >= 9 * 5 * 5) return archive_result::damaged;
        *memory = lzma_window(read32(c.props + 1), c.size);
        break;
    }
    case method_lzma2:
        if (c.props_length != 1 || c.props[0] > 40) return archive_result::damaged;
        *memory = lzma_window(lzma2_dictionary(c.props[0]), c.size);
        break;
    case method_ppmd: {
        if (c.props_length != 5) return archive_result::damaged;
        uint32_t order = c.props[0], size = read32(c.props + 1);
        if (order < PPMD7_MIN_ORDER || order > PPMD7_MAX_ORDER || size < PPMD7_MIN_MEM_SIZE ||
            size > PPMD7_MAX_MEM_SIZE) {
            return archive_result::damaged;
        }
        *memory = size;
        break;
    }
    case method_aes: return archive_result::encrypted;
    default: return archive_result::unsupported;
    }
    return c.inputs == inputs ? archive_result::ok : archive_result::damaged;
}

// The 7-Zip decoders' allocations, each block told apart so that none is shared.
void* allocate(ISzAllocPtr, size_t size) {
    return malloc(size ? size : 1);
}
void release(ISzAllocPtr, void* address) {
    free(address);
}
const ISzAlloc allocator = {allocate, release};

// A stream of decoded bytes, pulled by whatever takes them.
class stream {
public:
    virtual ~stream() = default;
    // Up to length (at least 1) bytes into destination; *got is 0 only at the end.
    virtual archive_result read(uint8_t* destination, uint32_t length, uint32_t* got) = 0;
};

// A packed stream, read from the source as it is asked for.
class packed_stream : public stream {
public:
    packed_stream(archive_source& source, uint64_t at, uint64_t size, uint64_t* counter)
        : source(source), at(at), left(size), counter(counter) {}
    archive_result read(uint8_t* destination, uint32_t length, uint32_t* got) override {
        uint32_t n = length < left ? length : static_cast<uint32_t>(left);
        if (n && !source.read(at, destination, n)) return archive_result::unreadable;
        at += n;
        left -= n;
        *counter += n;
        *got = n;
        return archive_result::ok;
    }

private:
    archive_source& source;
    uint64_t at;
    uint64_t left;
    uint64_t* counter;
};

// The input of a decoder that wants its bytes in a buffer of its own.
struct input_buffer {
    stream* from = nullptr;
    uint8_t* data = nullptr;
    uint32_t at = 0;
    uint32_t end = 0;
    bool ended = false;
    ~input_buffer() { delete[] data; }
    bool make(stream* source) {
        from = source;
        data = new (std::nothrow) uint8_t[chunk_size];
        return data != nullptr;
    }
    // More bytes when all have been taken; ok with ended set when there are none.
    archive_result fill() {
        if (at < end || ended) return archive_result::ok;
        uint32_t got = 0;
        archive_result result = from->read(data, chunk_size, &got);
        at = 0;
        end = got;
        ended = result == archive_result::ok && got == 0;
        return result;
    }
};

// Every decoder gives exactly the size its coder records, and calls the input ending
// before that damage.
class sized_stream : public stream {
public:
    explicit sized_stream(uint64_t size) : left(size) {}
    archive_result read(uint8_t* destination, uint32_t length, uint32_t* got) override {
        *got = 0;
        if (left == 0) return archive_result::ok;
        uint32_t n = length < left ? length : static_cast<uint32_t>(left);
        archive_result result = produce(destination, n, got);
        if (result == archive_result::ok && *got == 0) result = archive_result::damaged;
        if (result != archive_result::ok) return result;
        left -= *got;
        return result;
    }

protected:
    // At least one of length bytes, or a failure; never more than asked.
    virtual archive_result produce(uint8_t* destination, uint32_t length, uint32_t* got) = 0;
    uint64_t left;
};

class copy_decoder : public sized_stream {
public:
    copy_decoder(stream* input, uint64_t size) : sized_stream(size), input(input) {}

private:
    archive_result produce(uint8_t* destination, uint32_t length, uint32_t* got) override {
        return input->read(destination, length, got);
    }
    stream* input;
};

class lzma_decoder : public sized_stream {
public:
    lzma_decoder(uint64_t size, bool two) : sized_stream(size), two(two) {
        if (two) {
            Lzma2Dec_CONSTRUCT(&state2);
        } else {
            LzmaDec_CONSTRUCT(&state);
        }
    }
    ~lzma_decoder() override {
        CLzmaDec& d = two ? state2.decoder : state;
        free(d.dic);
        d.dic = nullptr;
        if (two) {
            Lzma2Dec_FreeProbs(&state2, &allocator);
        } else {
            LzmaDec_FreeProbs(&state, &allocator);
        }
    }
    archive_result start(stream* from, const coder& c) {
        if (!in.make(from)) return archive_result::out_of_memory;
        SRes res = two ? Lzma2Dec_AllocateProbs(&state2, c.props[0], &allocator)
                       : LzmaDec_AllocateProbs(&state, c.props, c.props_length, &allocator);
        if (res == SZ_ERROR_MEM) return archive_result::out_of_memory;
        if (res != SZ_OK) return archive_result::damaged;
        uint64_t window = lzma_window(two ? lzma2_dictionary(c.props[0]) : read32(c.props + 1), c.size);
        CLzmaDec& d = two ? state2.decoder : state;
        d.dic = static_cast<Byte*>(malloc(window ? window : 1));
        if (!d.dic) return archive_result::out_of_memory;
        d.dicBufSize = window ? window : 1;
        if (two) {
            Lzma2Dec_Init(&state2);
        } else {
            LzmaDec_Init(&state);
        }
        return archive_result::ok;
    }

private:
    archive_result produce(uint8_t* destination, uint32_t length, uint32_t* got) override {
        for (;;) {
            archive_result result = in.fill();
            if (result != archive_result::ok) return result;
            SizeT out = length, taken = in.end - in.at;
            ELzmaStatus status;
            SRes res = two ? Lzma2Dec_DecodeToBuf(&state2, destination, &out, in.data + in.at, &taken,
                                                  LZMA_FINISH_ANY, &status)
                           : LzmaDec_DecodeToBuf(&state, destination, &out, in.data + in.at, &taken,
                                                 LZMA_FINISH_ANY, &status);
            in.at += static_cast<uint32_t>(taken);
            if (res != SZ_OK) return archive_result::damaged;
            if (out > 0) {
                *got = static_cast<uint32_t>(out);
                return archive_result::ok;
            }
            // Nothing came out and nothing went in, or the stream ended before its size.
            if (taken == 0 || status == LZMA_STATUS_FINISHED_WITH_MARK) return archive_result::damaged;
        }
    }
    bool two;
    CLzmaDec state;
    CLzma2Dec state2;
    input_buffer in;
};

class ppmd_decoder : public sized_stream {
public:
    explicit ppmd_decoder(uint64_t size) : sized_stream(size) { byte_in.vt.Read = read_byte; }
    ~ppmd_decoder() override {
        if (model) {
            Ppmd7_Free(model, &allocator);
            delete model;
        }
    }
    archive_result start(stream* from, const coder& c) {
        if (!in.make(from)) return archive_result::out_of_memory;
        byte_in.in = &in;
        model = new (std::nothrow) CPpmd7;
        if (!model) return archive_result::out_of_memory;
        Ppmd7_Construct(model);
        if (!Ppmd7_Alloc(model, read32(c.props + 1), &allocator)) {
            delete model;
            model = nullptr;
            return archive_result::out_of_memory;
        }
        Ppmd7_Init(model, c.props[0]);
        model->rc.dec.Stream = &byte_in.vt;
        return archive_result::ok;
    }

private:
    struct byte_reader {
        IByteIn vt;
        input_buffer* in;
        archive_result failure = archive_result::ok;
        bool past_end = false;
    };
    static Byte read_byte(IByteInPtr p) {
        byte_reader* reader = reinterpret_cast<byte_reader*>(const_cast<IByteIn*>(p));
        input_buffer& in = *reader->in;
        if (in.at == in.end) {
            archive_result result = in.fill();
            if (result != archive_result::ok) reader->failure = result;
            if (in.at == in.end) {
                reader->past_end = true;
                return 0;
            }
        }
        return in.data[in.at++];
    }
    archive_result produce(uint8_t* destination, uint32_t length, uint32_t* got) override {
        if (!started) {
            started = true;
            if (!Ppmd7z_RangeDec_Init(&model->rc.dec)) return failed(archive_result::damaged);
        }
        uint32_t n = 0;
        for (; n < length; n++) {
            int symbol = Ppmd7z_DecodeSymbol(model);
            if (symbol < 0 || byte_in.past_end || byte_in.failure != archive_result::ok) {
                return failed(archive_result::damaged);
            }
            destination[n] = static_cast<uint8_t>(symbol);
        }
        *got = n;
        return archive_result::ok;
    }
    archive_result failed(archive_result otherwise) const {
        return byte_in.failure != archive_result::ok ? byte_in.failure : otherwise;
    }
    byte_reader byte_in;
    input_buffer in;
    CPpmd7* model = nullptr;
    bool started = false;
};

class deflate_decoder : public sized_stream {
public:
    explicit deflate_decoder(uint64_t size) : sized_stream(size) { memset(&z, 0, sizeof z); }
    ~deflate_decoder() override {
        if (begun) inflateEnd(&z);
    }
    archive_result start(stream* from) {
        if (!in.make(from)) return archive_result::out_of_memory;
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return archive_result::out_of_memory;
        begun = true;
        return archive_result::ok;
    }

private:
    archive_result produce(uint8_t* destination, uint32_t length, uint32_t* got) override {
        for (;;) {
            archive_result result = in.fill();
            if (result != archive_result::ok) return result;
            if (finished) return archive_result::damaged;
            z.next_in = in.data + in.at;
            z.avail_in = in.end - in.at;
            z.next_out = destination;
            z.avail_out = length;
            int status = inflate(&z, Z_NO_FLUSH);
            in.at = in.end - z.avail_in;
            if (status == Z_MEM_ERROR) return archive_result::out_of_memory;
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                return archive_result::damaged;
            }
            finished = status == Z_STREAM_END;
            if (z.avail_out < length) {
                *got = length - z.avail_out;
                return archive_result::ok;
            }
            if (in.ended) return archive_result::damaged;
        }
    }
    z_stream z;
    input_buffer in;
    bool begun = false;
    bool finished = false;
};

// The branch filters rewrite addresses in place, each call leaving a few bytes at the
// end that may be an instruction cut in two: those wait for the next bytes, or pass
// unchanged when the stream ends.
class branch_filter : public sized_stream {
public:
    branch_filter(uint64_t size, uint64_t method) : sized_stream(size), method(method) {}
    ~branch_filter() override { delete[] data; }
    archive_result start(stream* from, const coder& c) {
        input = from;
        if (c.props_length == 4) pc = read32(c.props);
        data = new (std::nothrow) uint8_t[chunk_size];
        return data ? archive_result::ok : archive_result::out_of_memory;
    }

private:
    archive_result produce(uint8_t* destination, uint32_t length, uint32_t* got) override {
        while (ready == at) {
            memmove(data, data + at, end - at);
            end -= at;
            ready = at = 0;
            while (end < chunk_size && !ended) {
                uint32_t n = 0;
                archive_result result = input->read(data + end, chunk_size - end, &n);
                if (result != archive_result::ok) return result;
                ended = n == 0;
                end += n;
            }
            if (end == 0) return archive_result::damaged;
            ready = static_cast<uint32_t>(convert(data, end) - data);
            pc += ready;
            if (ended) ready = end;  // the last few bytes: no instruction to convert
        }
        uint32_t n = length < ready - at ? length : ready - at;
        memcpy(destination, data + at, n);
        at += n;
        *got = n;
        return archive_result::ok;
    }
    uint8_t* convert(uint8_t* bytes, uint32_t size) {
        switch (method) {
        case method_bcj: return z7_BranchConvSt_X86_Dec(bytes, size, pc, &x86_state);
        case method_arm: return z7_BranchConv_ARM_Dec(bytes, size, pc);
        case method_armt: return z7_BranchConv_ARMT_Dec(bytes, size, pc);
        default: return z7_BranchConv_ARM64_Dec(bytes, size, pc);
        }
    }
    uint64_t method;
    stream* input = nullptr;
    uint8_t* data = nullptr;
    uint32_t at = 0, ready = 0, end = 0;
    bool ended = false;
    uint32_t pc = 0;
    uint32_t x86_state = Z7_BRANCH_CONV_ST_X86_STATE_INIT_VAL;
};

class delta_filter : public sized_stream {
public:
    delta_filter(stream* input, uint64_t size, uint8_t prop)
        : sized_stream(size), input(input), distance(prop + 1u) {
        Delta_Init(state);
    }

private:
    archive_result produce(uint8_t* destination, uint32_t length, uint32_t* got) override {
        archive_result result = input->read(destination, length, got);
        if (result == archive_result::ok) Delta_Decode(state, distance, destination, *got);
        return result;
    }
    stream* input;
    unsigned distance;
    Byte state[DELTA_STATE_SIZE];
};

// BCJ2 joins four streams: the code with its calls and jumps taken out, their targets
// (two streams of 32-bit numbers) and the range-coded choices of which were taken.
class bcj2_decoder : public sized_stream {
public:
    explicit bcj2_decoder(uint64_t size) : sized_stream(size) {}
    archive_result start(stream* const inputs[4]) {
        for (int i = 0; i < 4; i++) {
            if (!in[i].make(inputs[i])) return archive_result::out_of_memory;
            decoder.bufs[i] = decoder.lims[i] = in[i].data;
        }
        Bcj2Dec_Init(&decoder);
        return archive_result::ok;
    }

private:
    archive_result produce(uint8_t* destination, uint32_t length, uint32_t* got) override {
        decoder.dest = destination;
        decoder.destLim = destination + length;
        for (;;) {
            if (Bcj2Dec_Decode(&decoder) != SZ_OK) return archive_result::damaged;
            if (decoder.dest != destination && decoder.state >= BCJ2_NUM_STREAMS) break;
            if (decoder.dest == decoder.destLim) break;
            if (decoder.state >= BCJ2_NUM_STREAMS) return archive_result::damaged;
            // Which stream ran dry: refill it, the 32-bit ones in whole numbers.
            unsigned s = decoder.state;
            input_buffer& b = in[s];
            b.at = b.end = 0;
            uint32_t filled = 0;
            while (!b.ended && (filled == 0 || (BCJ2_IS_32BIT_STREAM(s) && filled % 4 != 0))) {
                uint32_t n = 0;
                archive_result result = b.from->read(b.data + filled, chunk_size - filled, &n);
                if (result != archive_result::ok) return result;
                b.ended = n == 0;
                filled += n;
            }
            if (filled == 0) {
                if (decoder.dest != destination) break;  // what came before the end
                return archive_result::damaged;
            }
            if (BCJ2_IS_32BIT_STREAM(s) && filled % 4 != 0) return archive_result::damaged;
            decoder.bufs[s] = b.data;
            decoder.lims[s] = b.data + filled;
        }
        *got = static_cast<uint32_t>(decoder.dest - destination);
        return archive_result::ok;
    }
    CBcj2Dec decoder;
    input_buffer in[4];
};

}  // namespace

// A solid block being decoded: its coders' streams, and how far its output has come.
class sevenzip_reader::block_decoder {
public:
    block_decoder(uint32_t block) : block(block) {}
    ~block_decoder() {
        for (uint32_t i = 0; i < count; i++) delete streams[i];
    }
    // Builds the coders of g, fed by its packed streams at pack_offsets.
    archive_result build(archive_source& source, const graph& g, const uint64_t* pack_offsets,
                         const uint64_t* pack_sizes, uint64_t* read_counter) {
        return build_coder(source, g, g.main, pack_offsets, pack_sizes, read_counter, &output);
    }
    archive_result read(uint8_t* destination, uint32_t length, uint32_t* got) {
        archive_result result = output->read(destination, length, got);
        if (result == archive_result::ok) position += *got;
        return result;
    }
    const uint32_t block;
    uint64_t position = 0;  // bytes of the block's output given so far

private:
    archive_result keep(stream* s, stream** out) {
        if (!s) return archive_result::out_of_memory;
        streams[count++] = s;
        *out = s;
        return archive_result::ok;
    }
    archive_result build_coder(archive_source& source, const graph& g, uint32_t index,
                               const uint64_t* pack_offsets, const uint64_t* pack_sizes,
                               uint64_t* read_counter, stream** out) {
        const coder& c = g.coders[index];
        stream* inputs[4] = {};
        for (uint32_t k = 0; k < c.inputs; k++) {
            int32_t from = g.feeder[c.first_input + k];
            archive_result result;
            if (from >= 0) {
                result = build_coder(source, g, static_cast<uint32_t>(from), pack_offsets, pack_sizes,
                                     read_counter, &inputs[k]);
            } else {
                uint32_t packed = static_cast<uint32_t>(-1 - from);
                result = keep(new (std::nothrow) packed_stream(source, pack_offsets[packed],
                                                               pack_sizes[packed], read_counter),
                              &inputs[k]);
            }
            if (result != archive_result::ok) return result;
        }
        archive_result result = archive_result::ok;
        switch (c.method) {
        case method_copy: return keep(new (std::nothrow) copy_decoder(inputs[0], c.size), out);
        case method_delta: return keep(new (std::nothrow) delta_filter(inputs[0], c.size, c.props[0]), out);
        case method_lzma:
        case method_lzma2: {
            lzma_decoder* d = new (std::nothrow) lzma_decoder(c.size, c.method == method_lzma2);
            result = keep(d, out);
            return result == archive_result::ok ? d->start(inputs[0], c) : result;
        }
        case method_ppmd: {
            ppmd_decoder* d = new (std::nothrow) ppmd_decoder(c.size);
            result = keep(d, out);
            return result == archive_result::ok ? d->start(inputs[0], c) : result;
        }
        case method_deflate: {
            deflate_decoder* d = new (std::nothrow) deflate_decoder(c.size);
            result = keep(d, out);
            return result == archive_result::ok ? d->start(inputs[0]) : result;
        }
        case method_bcj2: {
            bcj2_decoder* d = new (std::nothrow) bcj2_decoder(c.size);
            result = keep(d, out);
            return result == archive_result::ok ? d->start(inputs) : result;
        }
        default: {
            branch_filter* d = new (std::nothrow) branch_filter(c.size, c.method);
            result = keep(d, out);
            return result == archive_result::ok ? d->start(inputs[0], c) : result;
        }
        }
    }
    // Each coder makes one stream, each packed stream another.
    stream* streams[most_coders + most_inputs] = {};
    uint32_t count = 0;
    stream* output = nullptr;
};

// One entry as the headers record it.
struct sevenzip_reader::record {
    const char* name;       // UTF-8, zero-terminated, in names; folders end in "/"
    uint64_t size;          // bytes the entry holds once extracted; 0 for folders and empty files
    uint64_t block_offset;  // where its bytes start among the block's decoded bytes
    uint32_t crc32;         // CRC-32 of those bytes, when has_crc
    uint32_t block;         // the solid block that holds its bytes; no_block for none
    bool has_crc;
    bool folder;
    archive_result refusal;  // ok, or why extract refuses the entry before decoding a byte
};

// The blocks of one set of streams info, and what they hold.
struct sevenzip_reader::streams {
    struct block {
        const uint8_t* folder;  // its folder record, inside the header
        const uint8_t* sizes;   // its coders' output sizes, inside the header
        uint32_t first_pack;
        uint64_t size;
        uint32_t crc;
        bool has_crc;
        uint64_t substreams = 1;
        archive_result refusal;
    };
    uint64_t pack_count = 0;
    std::unique_ptr<uint64_t[]> pack_offsets;  // in the source
    std::unique_ptr<uint64_t[]> pack_sizes;
    uint64_t block_count = 0;
    std::unique_ptr<block[]> blocks;
    // The entries' streams in order, as the substreams record them.
    uint64_t stream_count = 0;
    std::unique_ptr<uint64_t[]> stream_sizes;
    std::unique_ptr<uint32_t[]> stream_crcs;
    std::unique_ptr<bool[]> stream_has_crc;

    const uint8_t* header_end = nullptr;  // of the headers the records lie in
    ledger* room = nullptr;               // what the arrays here are charged to

    // Reads a streams info record; packed data must lie before data_end in the source.
    archive_result parse(parser& p, uint64_t data_end);
    archive_result parse_pack(parser& p, uint64_t data_end);
    archive_result parse_unpack(parser& p);
    archive_result parse_substreams(parser& p);
    // The coders of block b with their sizes; damaged when the records disagree. *memory,
    // when asked for, receives what its dictionaries and models take.
    archive_result block_graph(uint64_t b, graph* g, uint64_t* memory = nullptr) const;
};

archive_result sevenzip_reader::streams::parse(parser& p, uint64_t data_end) {
    header_end = p.end;
    uint8_t id = p.byte();
    archive_result result = archive_result::ok;
    if (id == id_pack_info) {
        result = parse_pack(p, data_end);
        id = p.byte();
    }
    if (result == archive_result::ok && id == id_unpack_info) {
        result = parse_unpack(p);
        id = p.byte();
    }
    // Without substreams every block is one stream of its own.
    if (result == archive_result::ok && id != id_substreams) {
        stream_sizes.reset(take_array<uint64_t>(block_count, *room));
        stream_crcs.reset(take_array<uint32_t>(block_count, *room));
        stream_has_crc.reset(take_array<bool>(block_count, *room));
        if (!stream_sizes || !stream_crcs || !stream_has_crc) return failure_of(*room);
        stream_count = block_count;
        for (uint64_t i = 0; i < block_count; i++) {
            stream_sizes[i] = blocks[i].size;
            stream_crcs[i] = blocks[i].crc;
            stream_has_crc[i] = blocks[i].has_crc;
        }
    }
    if (result == archive_result::ok && id == id_substreams) {
        result = parse_substreams(p);
        id = p.byte();
    }
    if (result == archive_result::ok && (p.bad || id != id_end)) result = archive_result::damaged;
    return result;
}

archive_result sevenzip_reader::streams::parse_pack(parser& p, uint64_t data_end) {
    uint64_t at = p.number();
    pack_count = p.count();
    if (p.bad) return archive_result::damaged;
    pack_offsets.reset(take_array<uint64_t>(pack_count, *room));
    pack_sizes.reset(take_array<uint64_t>(pack_count, *room));
    if (!pack_offsets || !pack_sizes) return failure_of(*room);
    if (at > data_end - start_header_size) return archive_result::damaged;
    at += start_header_size;
    bool sized = false;
    for (;;) {
        uint8_t id = p.byte();
        if (p.bad) return archive_result::damaged;
        if (id == id_end) break;
        if (id == id_size) {
            for (uint64_t i = 0; i < pack_count; i++) {
                uint64_t size = p.number();
                // Packed data lies between the start header and the headers.
                if (p.bad || size > data_end - at) return archive_result::damaged;
                pack_offsets[i] = at;
                pack_sizes[i] = size;
                at += size;
            }
            sized = true;
        } else if (id == id_crc) {
            bool all;
            const uint8_t* defined = p.defined(pack_count, &all);
            for (uint64_t i = 0; i < pack_count && !p.bad; i++) {
                if (all || bit(defined, i)) p.u32();
            }
        } else {
            return archive_result::damaged;
        }
    }
    return sized || pack_count == 0 ? archive_result::ok : archive_result::damaged;
}

archive_result sevenzip_reader::streams::parse_unpack(parser& p) {
    if (p.byte() != id_folder) return archive_result::damaged;
    block_count = p.count();
    if (p.bad || p.byte() != 0) return archive_result::damaged;  // folders kept elsewhere: never written
    blocks.reset(take_array<block>(block_count, *room));
    if (!blocks) return failure_of(*room);
    uint64_t pack = 0;
    graph g;
    for (uint64_t i = 0; i < block_count; i++) {
        blocks[i].folder = p.at;
        archive_result result = parse_folder(p, &g);
        if (result != archive_result::ok) return result;
        if (g.pack_count > pack_count - pack) return archive_result::damaged;
        blocks[i].first_pack = static_cast<uint32_t>(pack);
        pack += g.pack_count;
    }
    if (p.byte() != id_unpack_size) return archive_result::damaged;
    for (uint64_t i = 0; i < block_count; i++) {
        blocks[i].sizes = p.at;
        parser folder{blocks[i].folder, p.end};
        parse_folder(folder, &g);
        for (uint32_t c = 0; c < g.coder_count; c++) {
            uint64_t size = p.number();
            if (c == g.main) blocks[i].size = size;
        }
        blocks[i].has_crc = false;
        blocks[i].crc = 0;
    }
    uint8_t id = p.byte();
    if (id == id_crc) {
        bool all;
        const uint8_t* defined = p.defined(block_count, &all);
        for (uint64_t i = 0; i < block_count && !p.bad; i++) {
            blocks[i].has_crc = all || bit(defined, i);
            if (blocks[i].has_crc) blocks[i].crc = p.u32();
        }
        id = p.byte();
    }
    if (p.bad || id != id_end) return archive_result::damaged;
    // What each block needs, once its sizes are known.
    for (uint64_t i = 0; i < block_count; i++) {
        archive_result result = block_graph(i, &g);
        if (result == archive_result::damaged) return result;
        blocks[i].refusal = result;
    }
    return archive_result::ok;
}

archive_result sevenzip_reader::streams::block_graph(uint64_t b, graph* g, uint64_t* memory_taken) const {
    parser folder{blocks[b].folder, blocks[b].sizes};
    if (parse_folder(folder, g) != archive_result::ok) return archive_result::damaged;
    if (g->complex) return archive_result::unsupported;
    parser sizes{blocks[b].sizes, header_end};
    for (uint32_t c = 0; c < g->coder_count; c++) g->coders[c].size = sizes.number();
    // What is refused first: encryption says more than the rest.
    uint64_t memory = 0;
    archive_result refusal = archive_result::ok;
    for (uint32_t c = 0; c < g->coder_count; c++) {
        uint64_t need = 0;
        archive_result result = check_coder(g->coders[c], &need);
        if (result == archive_result::damaged) return result;
        if (result == archive_result::encrypted || refusal == archive_result::ok) refusal = result;
        memory += need;
    }
    if (memory_taken) *memory_taken = memory;
    if (refusal == archive_result::ok && memory > largest_sevenzip_memory)
        refusal = archive_result::unsupported;
    return refusal;
}

archive_result sevenzip_reader::streams::parse_substreams(parser& p) {
    uint8_t id = p.byte();
    stream_count = 0;
    if (id == id_unpack_count) {
        for (uint64_t i = 0; i < block_count; i++) {
            blocks[i].substreams = p.number();
            // Each stream is some entry's, and entries take header bytes.
            if (p.bad || blocks[i].substreams > p.left() || stream_count > p.left())
                return archive_result::damaged;
            stream_count += blocks[i].substreams;
        }
        id = p.byte();
    } else {
        stream_count = block_count;
    }
    stream_sizes.reset(take_array<uint64_t>(stream_count, *room));
    stream_crcs.reset(take_array<uint32_t>(stream_count, *room));
    stream_has_crc.reset(take_array<bool>(stream_count, *room));
    if (!stream_sizes || !stream_crcs || !stream_has_crc) return failure_of(*room);
    uint64_t s = 0;
    for (uint64_t i = 0; i < block_count; i++) {
        uint64_t n = blocks[i].substreams, sum = 0;
        if (n == 0) continue;
        if (n > 1 && id != id_size) return archive_result::damaged;
        for (uint64_t j = 0; j + 1 < n; j++) {
            uint64_t size = p.number();
            if (p.bad || size > blocks[i].size - sum) return archive_result::damaged;
            stream_sizes[s++] = size;
            sum += size;
        }
        stream_sizes[s++] = blocks[i].size - sum;
    }
    if (id == id_size) id = p.byte();
    // Streams alone in a block with its CRC take that one; the others are listed here.
    uint64_t listed = 0;
    s = 0;
    for (uint64_t i = 0; i < block_count; i++) {
        bool own = blocks[i].substreams == 1 && blocks[i].has_crc;
        for (uint64_t j = 0; j < blocks[i].substreams; j++, s++) {
            stream_has_crc[s] = own;
            stream_crcs[s] = own ? blocks[i].crc : 0;
        }
        if (!own) listed += blocks[i].substreams;
    }
    // One record of digests, read in one pass over the streams: 7-Zip writes no more, and
    // each one more would walk every block again.
    if (id == id_crc) {
        bool all;
        const uint8_t* defined = p.defined(listed, &all);
        uint64_t k = 0;
        s = 0;
        for (uint64_t i = 0; i < block_count && !p.bad; i++) {
            bool own = blocks[i].substreams == 1 && blocks[i].has_crc;
            for (uint64_t j = 0; j < blocks[i].substreams && !p.bad; j++, s++) {
                if (own) continue;
                if (all || bit(defined, k)) {
                    stream_has_crc[s] = true;
                    stream_crcs[s] = p.u32();
                }
                k++;
            }
        }
        id = p.byte();
    }
    return p.bad || id != id_end ? archive_result::damaged : archive_result::ok;
}

uint64_t sevenzip_decoding_budget(uint64_t entry_size) {
    constexpr uint64_t least = 256ull << 20, most = 1ull << 30;
    if (entry_size > most / 8) return most;
    return entry_size * 8 > least ? entry_size * 8 : least;
}

bool sevenzip_volume_name(const char* name) {
    size_t length = strlen(name), digits = 0;
    while (digits < length && name[length - 1 - digits] >= '0' && name[length - 1 - digits] <= '9') digits++;
    if (digits == 0 || length - digits < 4) return false;
    const char* dot = name + length - digits - 4;
    return dot[0] == '.' && (dot[1] | 0x20) == '7' && (dot[2] | 0x20) == 'z' && dot[3] == '.';
}

sevenzip_reader::sevenzip_reader()
    : source(nullptr),
      main(nullptr),
      header(nullptr),
      header_start(0),
      records(nullptr),
      names(nullptr),
      entries(0),
      cursor(nullptr),
      read_count(0),
      decoded_count(0),
      records_room{largest_sevenzip_records, false} {}

sevenzip_reader::~sevenzip_reader() {
    reset();
}

void sevenzip_reader::reset() {
    delete cursor;
    delete main;
    delete[] header;
    delete[] records;
    delete[] names;
    source = nullptr;
    main = nullptr;
    header = nullptr;
    header_start = 0;
    records = nullptr;
    names = nullptr;
    entries = 0;
    cursor = nullptr;
    read_count = 0;
    decoded_count = 0;
    records_room = {largest_sevenzip_records, false};
}

archive_result sevenzip_reader::open(archive_source& from, const char*) {
    reset();
    source = &from;
    archive_result result = read_headers();
    if (result != archive_result::ok) {
        uint64_t read = read_count, decoded = decoded_count;
        reset();
        read_count = read;
        decoded_count = decoded;
    }
    return result;
}

archive_result sevenzip_reader::read_headers() {
    uint64_t length = source->size();
    uint8_t start[start_header_size];
    if (length < start_header_size) return archive_result::damaged;
    if (!source->read(0, start, start_header_size)) return archive_result::unreadable;
    read_count += start_header_size;
    // The signature chose this reader; a major version other than 0 is a format it does not know.
    if (start[6] != 0) return archive_result::damaged;
    if (read32(start + 8) != crc32(0, start + 12, 20)) return archive_result::damaged;
    uint64_t offset = read64(start + 12), size = read64(start + 20);
    uint32_t crc = read32(start + 28);
    if (size == 0) return archive_result::ok;  // an archive of nothing
    // Each step without wrap-around: length is at least the start header's here.
    if (size > length - start_header_size || offset > length - start_header_size - size)
        return archive_result::truncated;
    if (size > largest_header) return archive_result::too_large;
    header = take_array<uint8_t>(size);
    if (!header) return archive_result::out_of_memory;
    header_start = start_header_size + offset;
    if (!source->read(header_start, header, static_cast<uint32_t>(size))) return archive_result::unreadable;
    read_count += size;
    if (crc32(0, header, static_cast<uint32_t>(size)) != crc) return archive_result::damaged;
    // Packed headers: their streams info says where they are and how they were packed.
    if (header[0] == id_encoded_header) {
        uint8_t* decoded = nullptr;
        uint64_t decoded_length = 0;
        archive_result result = decode_header(header + 1, header + size, &decoded, &decoded_length);
        if (result != archive_result::ok) return result;
        delete[] header;
        header = decoded;
        size = decoded_length;
    }
    return read_header(header, size);
}

archive_result sevenzip_reader::decode_header(const uint8_t* at, const uint8_t* end, uint8_t** decoded,
                                              uint64_t* decoded_length) {
    std::unique_ptr<streams> info(new (std::nothrow) streams);
    if (!info) return archive_result::out_of_memory;
    info->room = &records_room;
    parser p{at, end};
    archive_result result = info->parse(p, header_start);
    if (result != archive_result::ok) return result;
    if (info->block_count != 1 || info->stream_count != 1) return archive_result::damaged;
    if (info->blocks[0].refusal != archive_result::ok) return info->blocks[0].refusal;
    uint64_t size = info->blocks[0].size;
    if (size == 0) return archive_result::damaged;
    if (size > largest_header) return archive_result::too_large;
    graph g;
    uint64_t memory = 0;
    info->block_graph(0, &g, &memory);
    // The headers' own decoders: an LZMA dictionary is never larger than the headers, and
    // 7-Zip packs them with nothing else; a model as large as a block's would cost more
    // than every record.
    if (memory > largest_header) return archive_result::too_large;
    std::unique_ptr<uint8_t[]> bytes(take_array<uint8_t>(size));
    if (!bytes) return archive_result::out_of_memory;
    block_decoder decoder(0);
    result = decoder.build(*source, g, info->pack_offsets.get() + info->blocks[0].first_pack,
                           info->pack_sizes.get() + info->blocks[0].first_pack, &read_count);
    for (uint64_t done = 0; result == archive_result::ok && done < size;) {
        uint64_t left = size - done;
        uint32_t got = 0;
        result = decoder.read(bytes.get() + done,
                              left < chunk_size ? static_cast<uint32_t>(left) : chunk_size, &got);
        if (result == archive_result::ok && got == 0) result = archive_result::damaged;
        done += got;
    }
    if (result != archive_result::ok) return result;
    if (info->stream_has_crc[0] &&
        crc32(0, bytes.get(), static_cast<uint32_t>(size)) != info->stream_crcs[0]) {
        return archive_result::damaged;
    }
    *decoded = bytes.release();
    *decoded_length = size;
    return archive_result::ok;
}

archive_result sevenzip_reader::read_header(const uint8_t* bytes, uint64_t length) {
    parser p{bytes, bytes + length};
    if (p.byte() != id_header) return archive_result::damaged;
    uint8_t id = p.byte();
    if (id == id_archive_properties) {
        for (uint8_t type = p.byte(); type != 0 && !p.bad; type = p.byte()) p.skip(p.number());
        id = p.byte();
    }
    if (id == id_additional_streams) return archive_result::unsupported;  // never written by 7-Zip
    main = new (std::nothrow) streams;
    if (!main) return archive_result::out_of_memory;
    main->room = &records_room;
    if (id == id_main_streams) {
        archive_result result = main->parse(p, header_start);
        if (result != archive_result::ok) return result;
        id = p.byte();
    }
    if (p.bad) return archive_result::damaged;
    if (id == id_end) return main->stream_count == 0 ? archive_result::ok : archive_result::damaged;
    if (id != id_files) return archive_result::damaged;
    return read_files(p.at, p.end);
}

archive_result sevenzip_reader::read_files(const uint8_t* at, const uint8_t* end) {
    parser p{at, end};
    uint64_t files = p.count();
    if (p.bad || files > UINT32_MAX - 1) return archive_result::damaged;
    const uint8_t* empty_stream = nullptr;
    const uint8_t* empty_file = nullptr;
    uint64_t empty_file_count = 0;  // bits in empty_file, one for each entry without data in turn
    uint64_t empty_count = 0;
    const uint8_t* name_bytes = nullptr;
    uint64_t name_length = 0;
    for (;;) {
        uint8_t type = p.byte();
        if (p.bad) return archive_result::damaged;
        if (type == id_end) break;
        uint64_t size = p.number();
        if (p.bad || size > p.left()) return archive_result::damaged;
        parser field{p.at, p.at + size};
        p.skip(size);
        if (type == id_empty_stream) {
            empty_stream = field.bits(files);
        } else if (type == id_empty_file) {
            empty_file = field.at;
            empty_file_count = field.left() * 8;
        } else if (type == id_name) {
            if (field.byte() != 0) return archive_result::damaged;  // names kept elsewhere: never written
            name_bytes = field.at;
            name_length = field.left();
        }
        if (field.bad) return archive_result::damaged;
    }
    // Counted once, whichever records came and however often.
    for (uint64_t i = 0; empty_stream && i < files; i++) empty_count += bit(empty_stream, i);
    // Every entry has a name, of two bytes at least: that bounds the records' memory.
    if ((files > 0 && !name_bytes) || files > name_length / 2) return archive_result::damaged;
    if (files - empty_count != main->stream_count) return archive_result::damaged;
    records = take_array<record>(files, records_room);
    if (!records) return failure_of(records_room);

    // Names: UTF-16 in little-endian order, each ending in a zero, one for every entry.
    uint64_t utf8_length = 0, units = name_length / 2, seen = 0;
    for (uint64_t i = 0; i < units; i++) {
        uint32_t unit = name_bytes[2 * i] | name_bytes[2 * i + 1] << 8;
        if (unit == 0) {
            seen++;
            utf8_length += 2;  // the zero, and room for a folder's "/"
        } else {
            utf8_length += 3;  // a unit of UTF-16 never takes more, nor does a pair its two
        }
    }
    if (name_length % 2 != 0 || seen != files) return archive_result::damaged;
    names = take_array<char>(utf8_length, records_room);
    if (!names) return failure_of(records_room);
    char* out = names;
    uint64_t unit_at = 0, stream = 0, empty = 0, offset = 0, block = 0, in_block = 0;
    for (uint64_t i = 0; i < files; i++) {
        record& e = records[i];
        e.name = out;
        while (unit_at < units) {
            uint32_t code = name_bytes[2 * unit_at] | name_bytes[2 * unit_at + 1] << 8;
            unit_at++;
            if (code == 0) break;
            if (code >= 0xD800 && code < 0xDC00 && unit_at < units) {
                uint32_t low = name_bytes[2 * unit_at] | name_bytes[2 * unit_at + 1] << 8;
                if (low >= 0xDC00 && low < 0xE000) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    unit_at++;
                }
            }
            if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;  // a half of a pair alone
            out += utf8_encode(code, out);
        }
        bool has_stream = !empty_stream || !bit(empty_stream, i);
        e.folder = false;
        e.size = 0;
        e.crc32 = 0;
        e.has_crc = false;
        e.block = no_block;
        e.block_offset = 0;
        e.refusal = archive_result::ok;
        if (has_stream) {
            while (block < main->block_count && in_block == main->blocks[block].substreams) {
                block++;
                in_block = 0;
                offset = 0;
            }
            if (block == main->block_count) return archive_result::damaged;
            e.size = main->stream_sizes[stream];
            e.crc32 = main->stream_crcs[stream];
            e.has_crc = main->stream_has_crc[stream];
            e.block = static_cast<uint32_t>(block);
            e.block_offset = offset;
            e.refusal = main->blocks[block].refusal;
            if (e.refusal == archive_result::ok && e.size > largest_entry)
                e.refusal = archive_result::too_large;
            offset += e.size;
            in_block++;
            stream++;
        } else {
            e.folder = !empty_file || empty >= empty_file_count || !bit(empty_file, empty);
            empty++;
            if (e.folder) *out++ = '/';
        }
        *out++ = 0;
    }
    entries = static_cast<uint32_t>(files);
    return archive_result::ok;
}

archive_entry sevenzip_reader::entry(uint32_t index) const {
    archive_entry got;
    if (index >= entries) {
        got.name = "";
        got.data_at = UINT64_MAX;
        return got;
    }
    const record& e = records[index];
    got.name = e.name;
    got.recorded.size = e.size;
    got.recorded.crc32 = e.crc32;
    got.recorded.size_known = true;
    got.recorded.crc_known = e.has_crc;
    got.folder = e.folder;
    // Entries never share data here: each has its own place in its block. The block's
    // index goes above the offset (headers of 2 MiB hold fewer than 2^23 blocks); an entry
    // without a block, or one past the first TiB of its block, is told by its index.
    constexpr uint64_t beyond = uint64_t{1} << 40;
    bool placed = e.block != no_block && e.block_offset < beyond;
    got.data_at = placed ? (uint64_t{e.block} << 40) | e.block_offset : (uint64_t{1} << 63) | index;
    return got;
}

archive_result sevenzip_reader::extract(uint32_t index, archive_sink& sink) {
    if (index >= entries) return archive_result::no_entry;
    const record& e = records[index];
    if (e.refusal != archive_result::ok) return e.refusal;
    if (e.block == no_block) return e.folder ? archive_result::no_entry : archive_result::ok;

    // Carry on with the block being decoded when the entry lies ahead in it; whatever is
    // decoded to reach the entry counts against the budget with all decoded before.
    bool ahead = cursor && cursor->block == e.block && cursor->position <= e.block_offset;
    uint64_t skip = ahead ? e.block_offset - cursor->position : e.block_offset;
    uint64_t budget = sevenzip_decoding_budget(e.size);
    if (decoded_count > budget || skip > budget - decoded_count) return archive_result::too_deep;
    if (!ahead) {
        delete cursor;
        cursor = nullptr;
        graph g;
        archive_result result = main->block_graph(e.block, &g);
        if (result != archive_result::ok) return result;
        cursor = new (std::nothrow) block_decoder(e.block);
        if (!cursor) return archive_result::out_of_memory;
        uint32_t first = main->blocks[e.block].first_pack;
        result = cursor->build(*source, g, main->pack_offsets.get() + first, main->pack_sizes.get() + first,
                               &read_count);
        if (result != archive_result::ok) {
            delete cursor;
            cursor = nullptr;
            return result;
        }
    }
    archive_result result = archive_result::ok;
    // The entries before it in the block, decoded and dropped.
    uint8_t* scratch = nullptr;
    while (result == archive_result::ok && cursor->position < e.block_offset) {
        if (!sink.passing(cursor->position, e.block_offset)) {
            result = archive_result::declined;
            break;
        }
        if (!scratch) scratch = new (std::nothrow) uint8_t[chunk_size];
        if (!scratch) {
            result = archive_result::out_of_memory;
            break;
        }
        uint64_t left = e.block_offset - cursor->position;
        uint32_t got = 0;
        result = cursor->read(scratch, left < chunk_size ? static_cast<uint32_t>(left) : chunk_size, &got);
        if (result == archive_result::ok && got == 0) result = archive_result::damaged;
        decoded_count += got;
    }
    delete[] scratch;
    uint32_t crc = 0;
    for (uint64_t done = 0; result == archive_result::ok && done < e.size;) {
        uint32_t room_length = 0;
        uint8_t* room = sink.room(&room_length);
        if (!room) {
            result = archive_result::declined;
            break;
        }
        uint64_t left = e.size - done;
        uint32_t got = 0;
        result = cursor->read(room, left < room_length ? static_cast<uint32_t>(left) : room_length, &got);
        if (result == archive_result::ok && got == 0) result = archive_result::damaged;
        if (result != archive_result::ok) break;
        decoded_count += got;
        crc = static_cast<uint32_t>(crc32(crc, room, got));
        sink.filled(got);
        done += got;
    }
    if (result == archive_result::ok && e.has_crc && crc != e.crc32) result = archive_result::damaged;
    // A declined entry leaves the decoder where it stopped, for the entries after it.
    if (result != archive_result::ok && result != archive_result::declined) {
        delete cursor;
        cursor = nullptr;
    }
    return result;
}

}  // namespace core
