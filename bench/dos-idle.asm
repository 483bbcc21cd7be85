; IDLE.COM N: waits N ticks of the BIOS timer (18.2 a second), halted
; between them, as DOS waits at its prompt while the user types. bench/dos
; runs it before every timed step: at cycles=max DOSBox sets its speed from
; how its last slices went, and a program that moved many blocks leaves it
; slow (down to about 1,000 instructions a millisecond) for whatever runs
; next, where a second at the prompt brings it back (to about 75,000).
        cpu     386
        bits    16
        org     100h

start:  mov     si, 81h                 ; N, in decimal
        xor     cx, cx
.blank: lodsb
        cmp     al, ' '
        je      .blank
.digit: cmp     al, '0'
        jb      .wait
        cmp     al, '9'
        ja      .wait
        sub     al, '0'
        movzx   ax, al
        imul    cx, cx, 10
        add     cx, ax
        lodsb
        jmp     .digit
.wait:  push    40h                     ; the tick count at 0040:006C
        pop     es
        mov     bx, [es:6Ch]
.tick:  sti
        hlt
        mov     ax, [es:6Ch]
        sub     ax, bx
        cmp     ax, cx
        jb      .tick
        mov     ax, 4C00h
        int     21h
