; FLOOR.COM: the least a DOS program does to write the benchmark's WAVE
; files, the floor bench/dos holds WMDSPLIT.COM to. FLOOR.PAR gives the
; entry count, the entry size, the first entry's offset in BENCH.DAT (the
; entries lie end to end) and the 44-byte header every file begins with.
; Each FLOORnnn.WAV is written as the tool should write it: through a block
; of 63.5 KiB in a segment of its own, the header in the first transfer.
; Ends with 0, or 1 when anything fails. Built with -DWORK=N it also runs
; N instructions of a busy loop after each file (bench/dos --floor-work N):
; what a program's own work between files costs at a cycles setting.
        cpu     386
        bits    16
        org     100h

BLOCK   equ     0FE00h
%ifndef WORK
%define WORK 0
%endif

start:  mov     ah, 4Ah                 ; keep 64 KiB, give the rest back
        mov     bx, 1000h
        int     21h
        jc      fail
        mov     ah, 48h                 ; the copy block
        mov     bx, BLOCK / 16
        int     21h
        jc      fail
        mov     [block], ax
        mov     ax, 3D00h
        mov     dx, par_name
        int     21h
        jc      fail
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, 12 + 44
        mov     dx, count
        int     21h
        jc      fail
        mov     ah, 3Eh
        int     21h
        mov     ax, 3D00h
        mov     dx, dat_name
        int     21h
        jc      fail
        mov     [archive], ax

entry:  mov     eax, [index]
        cmp     eax, [count]
        jae     done
        mov     ax, [index]             ; FLOORnnn.WAV
        mov     bl, 100
        div     bl
        add     al, '0'
        mov     [out_name + 5], al
        mov     al, ah
        xor     ah, ah
        mov     bl, 10
        div     bl
        add     ax, '00'
        mov     [out_name + 6], ax
        mov     eax, [size]             ; seek to the entry
        mul     dword [index]
        add     eax, [first]
        mov     dx, ax
        shr     eax, 16
        mov     cx, ax
        mov     ax, 4200h
        mov     bx, [archive]
        int     21h
        jc      fail
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, out_name
        int     21h
        jc      fail
        mov     [output], ax
        push    es                      ; the header at the block's start
        mov     es, [block]
        mov     si, header
        xor     di, di
        mov     cx, 44
        rep     movsb
        pop     es
        mov     eax, [size]
        mov     [left], eax
        mov     word [held], 44

block_loop:
        cmp     dword [left], 0
        je      close
        mov     eax, BLOCK
        movzx   ecx, word [held]
        sub     eax, ecx
        cmp     eax, [left]
        jbe     .sized
        mov     eax, [left]
.sized: sub     [left], eax
        mov     cx, ax
        mov     dx, [held]
        mov     bx, [archive]
        push    cx
        push    ds
        mov     ds, [block]
        mov     ah, 3Fh
        int     21h
        pop     ds
        pop     cx
        jc      fail
        add     cx, [held]
        mov     word [held], 0
        mov     bx, [output]
        push    ds
        mov     ds, [block]
        xor     dx, dx
        mov     ah, 40h
        int     21h
        pop     ds
        jc      fail
        jmp     block_loop

close:
%if WORK > 0
        mov     cx, WORK
.work:  loop    .work
%endif
        mov     ah, 3Eh
        mov     bx, [output]
        int     21h
        inc     dword [index]
        jmp     entry

done:   mov     ax, 4C00h
        int     21h
fail:   mov     ax, 4C01h
        int     21h

par_name db     'FLOOR.PAR', 0
dat_name db     'BENCH.DAT', 0
out_name db     'FLOOR000.WAV', 0
        align   4
count   dd      0
size    dd      0
first   dd      0
header  times 44 db 0
index   dd      0
left    dd      0
held    dw      0
block   dw      0
archive dw      0
output  dw      0
