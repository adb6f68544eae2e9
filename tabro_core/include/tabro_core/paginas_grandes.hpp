// Large pages for large blocks of fresh memory.
#pragma once

#include <cstddef>

namespace tabro {

// Asks for large pages over the pages [inicio, inicio + n) lies on, fresh memory about to be
// written from its start (a list or a text reserved beforehand): a few faults instead of one
// per page. Where the system does not know the request nothing changes.
void pedir_paginas_grandes(void* inicio, std::size_t n) noexcept;

// The bytes to ask the allocator for, at least n, so that a block as large as a large page or
// more fills whole large pages: the C library maps such a block on its own, 16 bytes of its
// own before the caller's and the whole rounded up to pages, and the system places a mapping
// whose length is a whole number of large pages at a large-page boundary. Every page of the
// block can then be a large one (pedir_paginas_grandes), where one placed anywhere has a
// stretch of small pages at either end. Smaller blocks are left as they are.
std::size_t bytes_en_paginas_grandes(std::size_t n) noexcept;

}  // namespace tabro
