#include "music/flac_encoding.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace vantrel::music {

namespace {

constexpr unsigned kChannels = 2;
constexpr unsigned kBitsPerSample = 16;
// libFLAC's default level: within a few per cent of the smallest files at a fraction of the
// highest level's time.
constexpr unsigned kCompressionLevel = 5;
// A seek point every ten seconds lets players jump in a long track without a scan.
constexpr unsigned kSecondsPerSeekPoint = 10;
// Frames handed to libFLAC per call, widened to 32 bits on the way.
constexpr size_t kChunkFrames = 4096;

struct EncoderDeleter {
    void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
};
struct MetadataDeleter {
    void operator()(FLAC__StreamMetadata* block) const { FLAC__metadata_object_delete(block); }
};
using EncoderPtr = std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter>;
using MetadataPtr = std::unique_ptr<FLAC__StreamMetadata, MetadataDeleter>;

// The file grows in memory; libFLAC seeks back to the start when it finishes, to write the
// final sample count, MD5 and seek points into the header blocks.
struct MemoryFile {
    std::vector<std::byte> bytes;
    size_t position = 0;
};

FLAC__StreamEncoderWriteStatus Write(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                     size_t count, uint32_t, uint32_t, void* client) {
    auto& file = *static_cast<MemoryFile*>(client);
    if (file.position + count > file.bytes.size()) file.bytes.resize(file.position + count);
    std::memcpy(file.bytes.data() + file.position, buffer, count);
    file.position += count;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus Seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* client) {
    auto& file = *static_cast<MemoryFile*>(client);
    if (offset > file.bytes.size()) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    file.position = static_cast<size_t>(offset);
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus Tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* client) {
    *offset = static_cast<const MemoryFile*>(client)->position;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

MetadataPtr NewBlock(FLAC__MetadataType type) {
    MetadataPtr block(FLAC__metadata_object_new(type));
    if (!block) throw std::bad_alloc();
    return block;
}

MetadataPtr TagBlock(const std::vector<FlacTag>& tags) {
    MetadataPtr block = NewBlock(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    for (const auto& [name, value] : tags) {
        FLAC__StreamMetadata_VorbisComment_Entry entry;
        if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name.c_str(),
                                                                            value.c_str()) ||
            // Without a copy the block takes over the entry's memory.
            !FLAC__metadata_object_vorbiscomment_append_comment(block.get(), entry, false)) {
            throw std::runtime_error("libFLAC refused the tag " + name);
        }
    }
    return block;
}

MetadataPtr SeekTableBlock(uint64_t frames, int rate) {
    MetadataPtr block = NewBlock(FLAC__METADATA_TYPE_SEEKTABLE);
    if (frames > 0 &&
        (!FLAC__metadata_object_seektable_template_append_spaced_points_by_samples(
             block.get(), static_cast<uint32_t>(rate) * kSecondsPerSeekPoint, frames) ||
         !FLAC__metadata_object_seektable_template_sort(block.get(), true))) {
        throw std::runtime_error("libFLAC could not lay out the seek table");
    }
    return block;
}

[[noreturn]] void Fail(const FLAC__StreamEncoder* encoder, const char* what) {
    throw std::runtime_error(std::string(what) + ": " +
                             FLAC__stream_encoder_get_resolved_state_string(encoder));
}

}  // namespace

std::vector<std::byte> EncodeFlac(std::span<const int16_t> stereo, int rate,
                                  const std::vector<FlacTag>& tags) {
    const uint64_t frames = stereo.size() / kChannels;
    EncoderPtr encoder(FLAC__stream_encoder_new());
    if (!encoder) throw std::bad_alloc();
    FLAC__StreamEncoder* e = encoder.get();
    if (!FLAC__stream_encoder_set_channels(e, kChannels) ||
        !FLAC__stream_encoder_set_bits_per_sample(e, kBitsPerSample) ||
        !FLAC__stream_encoder_set_sample_rate(e, static_cast<uint32_t>(rate)) ||
        !FLAC__stream_encoder_set_compression_level(e, kCompressionLevel) ||
        !FLAC__stream_encoder_set_total_samples_estimate(e, frames)) {
        Fail(e, "libFLAC refused the settings");
    }
    // The encoder keeps pointers to the blocks until it has finished.
    MetadataPtr tag_block = TagBlock(tags);
    MetadataPtr seek_block = SeekTableBlock(frames, rate);
    std::array<FLAC__StreamMetadata*, 2> blocks = {tag_block.get(), seek_block.get()};
    if (!FLAC__stream_encoder_set_metadata(e, blocks.data(), blocks.size()))
        Fail(e, "libFLAC refused the header blocks");

    MemoryFile file;
    // About half the size of the samples: one reservation spares most regrowth.
    file.bytes.reserve(stereo.size_bytes() / 2);
    const FLAC__StreamEncoderInitStatus status =
        FLAC__stream_encoder_init_stream(e, Write, Seek, Tell, nullptr, &file);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        throw std::runtime_error(std::string("libFLAC could not start: ") +
                                 FLAC__StreamEncoderInitStatusString[status]);
    }
    std::vector<FLAC__int32> wide(kChunkFrames * kChannels);
    for (size_t first = 0; first < stereo.size(); first += wide.size()) {
        const size_t count = std::min(wide.size(), stereo.size() - first);
        std::copy_n(stereo.begin() + static_cast<std::ptrdiff_t>(first), count, wide.begin());
        if (!FLAC__stream_encoder_process_interleaved(e, wide.data(),
                                                      static_cast<uint32_t>(count / kChannels))) {
            Fail(e, "libFLAC could not encode");
        }
    }
    if (!FLAC__stream_encoder_finish(e)) Fail(e, "libFLAC could not finish the file");
    return std::move(file.bytes);
}

}  // namespace vantrel::music
