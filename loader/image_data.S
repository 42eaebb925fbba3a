/* The application image, as the first bytes of the readable, writable,
 * executable .data section (the runtime lays it out from there). The
 * assembler keeps .data's default flags, so the image has its own input
 * section, which loader.ld places first in .data. */
#if defined(__i386__)
#define VELMORA_IMAGE _velmora_image
#else
#define VELMORA_IMAGE velmora_image
#endif
        .section .data$image,"dwx"
        .globl  VELMORA_IMAGE
        .p2align 4
VELMORA_IMAGE:
        .incbin "velmora.img"
