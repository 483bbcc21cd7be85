/* WMDSPLIT.COM: DOS loads the file at offset 100h of the program's segment,
   which the code keeps. The data, heap and stack get a segment of their own,
   right behind the code: its offset 0 is the first paragraph after the code,
   and the start-up code points DS, SS and ES at it. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

/* The data segment's size, which the start-up code keeps for the program:
   63 KiB, so that with the copy block the run keeps less than 160 KiB. */
__data_bytes = 0xFC00;
/* Below the top of the data segment: the stack, which the heap never enters. */
__stack_top = __data_bytes - 0x10;
__stack_bytes = 0x1000;

SECTIONS
{
  .text 0x100 : AT(0x100)
  {
    KEEP(*(.text.dos_entry))
    *(.text .text.*)
  }
  __data_offset = ALIGN(0x100 + SIZEOF(.text), 16);
  __data_paragraph = __data_offset >> 4;
  __program_paragraphs = __data_paragraph + (__data_bytes >> 4);

  .data 0 : AT(__data_offset)
  {
    /* Offset 0 is the null pointer: no object may lie there. */
    . = 0x10;
    *(.rodata .rodata.*)
    *(.data.rel.ro .data.rel.ro.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __heap_start = __bss_end;
  /* A test build holds part of the heap back (--defsym), to make an
     allocation fail that never fails in the tool itself. */
  PROVIDE(__heap_held_back = 0);
  __heap_end = __stack_top - __stack_bytes - __heap_held_back;
  ASSERT(__heap_start < __heap_end, "the data leave no room for the heap")
  ASSERT(0x100 + SIZEOF(.text) <= 0x10000, "the code exceeds its segment")

  /* The code and the data are two segments, so their offsets overlap by
     design (hence --no-check-sections); their places in the file must not. */
  ASSERT(__data_offset >= 0x100 + SIZEOF(.text), "the data overlap the code in the file")

  /DISCARD/ :
  {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.*)
    *(.fini_array .fini_array.*) *(.ctors .dtors)
  }
}
