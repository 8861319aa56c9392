# bash completion for wardlock-cli. Account names are not offered: listing
# them needs the master password.

_wardlock_cli() {
    local cur prev command word i
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="init list show clip search add edit rm check export import passwd generate estimate merge versions restore help"

    case $prev in
        -f|--file|-o)
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        -a)
            if [[ " ${COMP_WORDS[*]} " == *" clip "* ]]; then
                COMPREPLY=($(compgen -W "password username" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "account username password notes" -- "$cur"))
            fi
            return ;;
        --format)
            COMPREPLY=($(compgen -W "csv xml" -- "$cur"))
            return ;;
        --existing)
            COMPREPLY=($(compgen -W "refuse skip replace both" -- "$cur"))
            return ;;
        -u|--notes|--rename|-L|--nth|--password-fd)
            return ;;
    esac

    command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
            -f|--file|-o|-a|--format|--existing|-u|--notes|--rename|-L|--nth|--password-fd) ((i++)) ;;
            -*) ;;
            *) command=$word; break ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands -f --file -q --quiet --help --version -V" -- "$cur"))
        return
    fi
    if [[ $command == help ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi
    local options
    case $command in
        show) options="-a -s --show-protected --nth" ;;
        clip) options="-a --nth" ;;
        add) options="-u --notes --generate" ;;
        edit) options="--rename -u --notes --password --generate --nth" ;;
        rm) options="--yes --nth" ;;
        check) options="--weak" ;;
        export) options="--format --spreadsheet-safe -o --force" ;;
        import) options="--format --url-to-notes --no-group-line --existing --dry-run" ;;
        merge) options="--dry-run --keep" ;;
        restore) options="--yes" ;;
        generate) options="-L --no-symbols" ;;
        *) options= ;;
    esac
    if [[ $command == versions || $command == generate ]]; then
        options="$options -f --file"
    elif [[ $command != estimate ]]; then
        options="$options -f --file --password-fd"
    fi
    options="$options -q --quiet"
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
    elif [[ $command == import || $command == merge ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _wardlock_cli wardlock-cli
