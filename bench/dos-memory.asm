; MEMORY.COM PROGRAM [ARGUMENTS]: runs PROGRAM and writes to MEMORY.BIN the
; most conventional memory it held at once, as bench/dos reports it: every
; block DOS's chain shows it owning (its PSP and program, its environment
; while it keeps it, the blocks it allocates), each with its 16-byte header,
; looked at whenever it reads, writes or ends. Four bytes: that most, in
; bytes; two: the number of blocks then. Ends with 0, or 1 when PROGRAM
; could not be run.
        cpu     386
        bits    16
        org     100h

start:  mov     sp, stack_top
        mov     ah, 4Ah                 ; keep 4 KiB, give the rest back
        mov     bx, 100h
        int     21h
        jc      fail
        call    read_command_tail
        mov     ah, 52h                 ; the first block of DOS's chain
        int     21h
        mov     ax, [es:bx - 2]
        mov     [first_block], ax
        push    cs
        pop     es
        mov     ax, 3521h
        int     21h
        mov     [old21], bx
        mov     [old21 + 2], es
        push    cs
        pop     es
        mov     dx, hook
        mov     ax, 2521h
        int     21h
        mov     bx, parameters
        mov     dx, program
        mov     ax, 4B00h
        int     21h
        mov     bx, cs                  ; EXEC keeps no register but CS:IP
        mov     ss, bx
        mov     sp, stack_top
        mov     ds, bx
        mov     es, bx
        pushf
        push    ds
        lds     dx, [old21]
        mov     ax, 2521h
        int     21h
        pop     ds
        popf
        jc      fail
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, result_name
        int     21h
        jc      fail
        mov     bx, ax
        mov     ah, 40h
        mov     cx, 6
        mov     dx, most
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
fail:   mov     ax, 4C01h
        int     21h

; Before the child's 3Fh, 40h and 4Ch: the sum of the blocks its PSP owns.
hook:   cmp     ah, 3Fh
        je      .look
        cmp     ah, 40h
        je      .look
        cmp     ah, 4Ch
        je      .look
        jmp     far [cs:old21]
.look:  pushad
        push    ds
        push    es
        mov     ah, 62h                 ; the running program's PSP
        pushf
        call    far [cs:old21]
        mov     dx, bx
        xor     esi, esi                ; bytes
        xor     di, di                  ; blocks
        mov     ax, [cs:first_block]
.block: mov     es, ax
        movzx   ecx, word [es:3]
        cmp     [es:1], dx
        jne     .next
        inc     di
        inc     ecx                     ; the header
        shl     ecx, 4
        add     esi, ecx
        movzx   ecx, word [es:3]
.next:  cmp     byte [es:0], 'Z'
        je      .summed
        add     ax, cx
        inc     ax
        cmp     ax, 0A000h
        jb      .block
.summed:
        cmp     esi, [cs:most]
        jbe     .done
        mov     [cs:most], esi
        mov     [cs:blocks], di
.done:  pop     es
        pop     ds
        popad
        jmp     far [cs:old21]

old21   dd      0
first_block dw  0
most    dd      0
blocks  dw      0
result_name db  'C:\MEMORY.BIN', 0
%include 'dos-child.inc'
        times 256 db 0
stack_top:
