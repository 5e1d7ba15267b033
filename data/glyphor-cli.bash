# bash completion for glyphor-cli
_glyphor_cli() {
    local cur prev command
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W 'encode decode scan --help' -- "$cur"))
        return
    fi
    command=${COMP_WORDS[1]}
    case $command in
        encode)
            case $prev in
                -l|--level) COMPREPLY=($(compgen -W 'L M Q H' -- "$cur")); return ;;
                -v|--version) COMPREPLY=($(compgen -W "auto $(seq -s ' ' 1 40)" -- "$cur")); return ;;
                -m|--mask) COMPREPLY=($(compgen -W 'auto 0 1 2 3 4 5 6 7' -- "$cur")); return ;;
                -s|--module-size) COMPREPLY=($(compgen -W "$(seq -s ' ' 1 20)" -- "$cur")); return ;;
                --charset) COMPREPLY=($(compgen -W 'utf8 ansi' -- "$cur")); return ;;
                -t|--type) COMPREPLY=($(compgen -W 'bmp mono-bmp png svg utf8' -- "$cur")); return ;;
                -o|--output) COMPREPLY=($(compgen -f -- "$cur")); return ;;
                --fg|--bg|--eci|--structured) return ;;
            esac
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--level --version --no-auto-extend --mask
                    --module-size --charset --eci --hanzi --kanji --gs1 --structured --fg --bg
                    --output --type --help' -- "$cur"))
            fi
            ;;
        decode)
            if [[ $prev == --charset ]]; then
                COMPREPLY=($(compgen -W 'auto utf8 ansi' -- "$cur"))
            elif [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--charset --raw --json --modules --join --all --help' -- "$cur"))
            else
                COMPREPLY=($(compgen -f -X '!*.@(bmp|BMP|png|PNG|jpg|JPG|jpeg|JPEG)' -- "$cur")
                           $(compgen -d -- "$cur"))
            fi
            ;;
        scan)
            if [[ $prev == --charset ]]; then
                COMPREPLY=($(compgen -W 'auto utf8 ansi' -- "$cur"))
            elif [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--json --raw --once --all-frames --repeat --charset
                    --fast --help' -- "$cur"))
            else
                COMPREPLY=($(compgen -W "$(compgen -G '/dev/video*')" -- "$cur")
                           $(compgen -f -- "$cur"))
            fi
            ;;
    esac
}
complete -F _glyphor_cli glyphor-cli
