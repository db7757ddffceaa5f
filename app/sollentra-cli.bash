# bash completion for sollentra-cli: its commands, its options, and the values they take.
_sollentra_cli()
{
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    case $previous in
        --format|-f) COMPREPLY=($(compgen -W "text csv json jsonl" -- "$current")); return ;;
        --only) COMPREPLY=($(compgen -W "available registered not-answered" -- "$current")); return ;;
        --ignore-way) COMPREPLY=($(compgen -W "begin end anywhere" -- "$current")); return ;;
        --output|-o|--with) COMPREPLY=($(compgen -f -- "$current")); return ;;
        --generator|-g) COMPREPLY=($(compgen -W "affixes combine synonyms hacks mutations patterns inventions" -- "$current")); return ;;
        --suffix|-s|--name|-n|--min|--max|--ignore|--dns-server|--filter|--bootstrap-url|--count|--seed|--http) return ;;
    esac
    if [ "$previous" = watch ] && [ "$COMP_CWORD" -eq 2 ]; then
        COMPREPLY=($(compgen -W "add remove list check calendar" -- "$current"))
    elif [ "$previous" = zone ] && [ "$COMP_CWORD" -eq 2 ]; then
        COMPREPLY=($(compgen -W "import download transfer update status drops new account" -- "$current"))
    elif [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "check search ideas watch mcp zone suffixes update-suffixes --help --version" -- "$current"))
    elif [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "--suffix --name --suggest --min --max --strip-numbers --keep-numbers
            --strip-hashes --keep-hashes --ignore --ignore-way --no-dns --dns-server --no-cache --over-budget --recheck
            --only --format --output --filter --bootstrap-url --ideas --generator --count --seed --with --yes --http --listen-any --help" -- "$current"))
    else
        COMPREPLY=($(compgen -f -- "$current"))
    fi
}
complete -o filenames -F _sollentra_cli sollentra-cli
