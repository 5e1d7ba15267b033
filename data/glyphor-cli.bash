# bash completion for glyphor-cli
# Words are read line by line into COMPREPLY and file names marked as such, so that names with
# spaces complete whole and quoted; the picture filter needs no extglob.

_glyphor_cli_words() {
    mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
}

_glyphor_cli_files() {
    compopt -o filenames 2>/dev/null
    local name names
    mapfile -t names < <(compgen -f -- "$1")
    COMPREPLY=()
    for name in "${names[@]}"; do
        if [[ -d $name ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        if [[ -n $2 ]]; then
            case ${name,,} in
                *.bmp|*.png|*.jpg|*.jpeg|*.gif|*.webp|*.tif|*.tiff|*.pbm|*.pgm|*.ppm|*.pnm) ;;
                *) continue ;;
            esac
        fi
        COMPREPLY+=("$name")
    done
}

_glyphor_cli() {
    local cur prev command
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    if [[ $COMP_CWORD -eq 1 ]]; then
        _glyphor_cli_words 'encode decode scan --help --version' "$cur"
        return
    fi
    command=${COMP_WORDS[1]}
    case $command in
        encode)
            case $prev in
                -l|--level) _glyphor_cli_words 'L M Q H' "$cur"; return ;;
                -v|--symversion) _glyphor_cli_words "auto $(seq -s ' ' 1 40) M1 M2 M3 M4" "$cur"; return ;;
                --mask) _glyphor_cli_words 'auto 0 1 2 3 4 5 6 7' "$cur"; return ;;
                -m|--margin) _glyphor_cli_words "$(seq -s ' ' 0 40)" "$cur"; return ;;
                -s|--size) _glyphor_cli_words "$(seq -s ' ' 1 100) R7x43 R7x59 R7x77 R7x99 R7x139
                    R9x43 R9x59 R9x77 R9x99 R9x139 R11x27 R11x43 R11x59 R11x77 R11x99 R11x139
                    R13x27 R13x43 R13x59 R13x77 R13x99 R13x139 R15x43 R15x59 R15x77 R15x99
                    R15x139 R17x43 R17x59 R17x77 R17x99 R17x139" "$cur"; return ;;
                --module-size) _glyphor_cli_words "$(seq -s ' ' 1 100)" "$cur"; return ;;
                --height) _glyphor_cli_words '7 9 11 13 15 17' "$cur"; return ;;
                --width) _glyphor_cli_words '27 43 59 77 99 139' "$cur"; return ;;
                --charset) _glyphor_cli_words 'utf8 ansi' "$cur"; return ;;
                -t|--type) _glyphor_cli_words 'bmp mono-bmp png svg utf8' "$cur"; return ;;
                -o|--output) _glyphor_cli_files "$cur"; return ;;
                --fg|--bg|--eci|--structured) return ;;
            esac
            if [[ $cur == -* ]]; then
                _glyphor_cli_words '--level --symversion --no-auto-extend --mask --margin --size
                    --module-size --charset --eci --hanzi --kanji --gs1 --structured --fg --bg
                    --micro --rmqr --height --width --output --type --version --help' "$cur"
            fi
            ;;
        decode)
            case $prev in
                --charset) _glyphor_cli_words 'auto utf8 ansi' "$cur"; return ;;
                -j|--jobs) _glyphor_cli_words "$(seq -s ' ' 1 "$(nproc 2>/dev/null || echo 8)")" "$cur"; return ;;
            esac
            if [[ $cur == -* ]]; then
                _glyphor_cli_words '--charset --raw --null --json --modules --join --all --fast
                    --jobs --help' "$cur"
            else
                _glyphor_cli_files "$cur" pictures
            fi
            ;;
        scan)
            if [[ $prev == --charset ]]; then
                _glyphor_cli_words 'auto utf8 ansi' "$cur"
            elif [[ $cur == -* ]]; then
                _glyphor_cli_words '--json --raw --once --all-frames --repeat --charset --fast
                    --help' "$cur"
            else
                _glyphor_cli_files "$cur"
                # Cameras first come to mind as /dev/video0, ...
                if [[ $cur != /* ]]; then
                    local devices
                    mapfile -t devices < <(compgen -G '/dev/video*')
                    COMPREPLY+=("${devices[@]}")
                fi
            fi
            ;;
    esac
}
complete -F _glyphor_cli glyphor-cli
