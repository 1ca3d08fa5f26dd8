#pragma once

// Pictures are large blocks (1.4 MB for 720p, 3.1 MB for 1080p) that many threads allocate and
// free: libvlc's decoders and video output, the frames handed to the screen, their textures in a
// software renderer. The C library's allocator raises its threshold for giving such a block a
// mapping of its own once the first one is freed, and from then on carves them out of its
// per-thread heaps, which it seldom hands back: after a multiview of four was left, some 90 MB
// more stayed with the process than with the one player before it. A fixed threshold keeps every
// block of half a megabyte or more in a mapping of its own, which goes back to the system as soon
// as it is freed. Once per process, before the first player; from any thread.
namespace PictureMemory {

// Blocks of at least this many bytes get a mapping of their own.
inline constexpr int kOwnMappingFrom = 512 * 1024;

void returnLargeBlocks();

} // namespace PictureMemory
