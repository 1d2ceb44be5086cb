SET statement_timeout = 0;
SET lock_timeout = 0;
SET idle_in_transaction_session_timeout = 0;
SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SELECT pg_catalog.set_config('search_path', '', false);
SET check_function_bodies = false;
SET xmloption = content;
SET client_min_messages = warning;
SET row_security = off;

SET default_tablespace = '';

SET default_table_access_method = heap;

CREATE TABLE public._pavix_meta (
    key text NOT NULL,
    value text NOT NULL
);

CREATE TABLE public.segment_parts (
    unit_id uuid NOT NULL,
    source_locale text NOT NULL,
    is_source boolean NOT NULL,
    "position" integer NOT NULL,
    part_type text NOT NULL,
    value text NOT NULL
);

CREATE TABLE public.translation_units (
    id uuid DEFAULT gen_random_uuid() NOT NULL,
    unit_key text NOT NULL,
    source_text text NOT NULL,
    source_match_text text NOT NULL,
    placeholder_signature text NOT NULL,
    placeholder_index_version smallint DEFAULT 1 NOT NULL,
    target_text text,
    source_locale text NOT NULL,
    target_locale text DEFAULT ''::text NOT NULL,
    status text DEFAULT 'unknown'::text NOT NULL,
    previous_source text DEFAULT ''::text NOT NULL,
    next_source text DEFAULT ''::text NOT NULL,
    source_code_identity text DEFAULT ''::text NOT NULL,
    source_hash text GENERATED ALWAYS AS (md5(source_text)) STORED NOT NULL,
    context_hash text GENERATED ALWAYS AS (md5(((((((((((((((((((((octet_length(source_text))::text || ':'::text) || source_text) || (octet_length(previous_source))::text) || ':'::text) || previous_source) || (octet_length(next_source))::text) || ':'::text) || next_source) || COALESCE((((octet_length((extensions ->> 'po_msgctxt'::text)))::text || ':'::text) || (extensions ->> 'po_msgctxt'::text)), '-'::text)) || COALESCE((((octet_length((extensions ->> 'gettext_index'::text)))::text || ':'::text) || (extensions ->> 'gettext_index'::text)), '-'::text)) || (octet_length(plural_variant))::text) || ':'::text) || plural_variant) || (octet_length(plural_category))::text) || ':'::text) || plural_category) || (octet_length(source_code_identity))::text) || ':'::text) || source_code_identity))) STORED NOT NULL,
    target_hash text GENERATED ALWAYS AS (md5(target_text)) STORED,
    project text DEFAULT ''::text NOT NULL,
    domain text DEFAULT ''::text NOT NULL,
    usage_count bigint DEFAULT 0 NOT NULL,
    created_at timestamp with time zone DEFAULT now() NOT NULL,
    updated_at timestamp with time zone DEFAULT now() NOT NULL,
    plural_variant text DEFAULT ''::text NOT NULL,
    plural_count bigint,
    plural_category text DEFAULT ''::text NOT NULL,
    extensions jsonb DEFAULT '{}'::jsonb NOT NULL
);

CREATE TABLE public.unit_comments (
    id uuid DEFAULT gen_random_uuid() NOT NULL,
    unit_id uuid NOT NULL,
    source_locale text NOT NULL,
    context text NOT NULL,
    "timestamp" text DEFAULT ''::text NOT NULL,
    context_key text DEFAULT ''::text NOT NULL,
    system text DEFAULT ''::text NOT NULL,
    project text DEFAULT ''::text NOT NULL,
    creator_id text DEFAULT ''::text NOT NULL,
    extensions jsonb DEFAULT '{}'::jsonb NOT NULL
);

CREATE TABLE public.unit_tags (
    unit_id uuid NOT NULL,
    source_locale text NOT NULL,
    tag_id text NOT NULL,
    tag_type text NOT NULL,
    "position" bigint DEFAULT 0 NOT NULL,
    tag_order bigint DEFAULT 0 NOT NULL,
    attribute_data text DEFAULT ''::text NOT NULL,
    pair_id text DEFAULT ''::text NOT NULL,
    original_name text DEFAULT ''::text NOT NULL,
    original_text text DEFAULT ''::text NOT NULL,
    attributes jsonb DEFAULT '{}'::jsonb NOT NULL,
    is_source boolean NOT NULL
);

INSERT INTO public._pavix_meta (key, value) VALUES ('schema_version', '3');
INSERT INTO public._pavix_meta (key, value) VALUES ('created_at', '2026-12-15 01:26:05.316061+00');
INSERT INTO public._pavix_meta (key, value) VALUES ('partitioned', 'false');
INSERT INTO public._pavix_meta (key, value) VALUES ('placeholder_syntaxes:en', '["c-printf"]');

INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('9d8fac27-494d-4b74-b9cb-4d2e5a624774', 'en', true, 0, 'text', 'Copying ');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('9d8fac27-494d-4b74-b9cb-4d2e5a624774', 'en', true, 1, 'code', 'pavix-ph-1');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('9d8fac27-494d-4b74-b9cb-4d2e5a624774', 'en', true, 2, 'text', ' to ');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('9d8fac27-494d-4b74-b9cb-4d2e5a624774', 'en', true, 3, 'code', 'pavix-ph-2');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('f80289bd-a6b8-464c-b8e9-9cb9eb624b7b', 'en', true, 0, 'code', 'pavix-ph-1');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('f80289bd-a6b8-464c-b8e9-9cb9eb624b7b', 'en', true, 1, 'text', ' file');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('717e5328-0f59-44fe-ba28-844d30a0f407', 'en', true, 0, 'code', 'pavix-ph-1');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('717e5328-0f59-44fe-ba28-844d30a0f407', 'en', true, 1, 'text', ' files');

INSERT INTO public.translation_units (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, source_code_identity, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('9d8fac27-494d-4b74-b9cb-4d2e5a624774', 'Copying %s to %s', 'Copying {PAVIX_P1} to {PAVIX_P2}', 'copying pavix:brace:0:value:any to pavix:brace:1:value:any', 'v1|brace:0:value:any;brace:1:value:any', 1, NULL, 'en', 'de', 'new', '', '', '22:placeholder.standalone2:%s22:placeholder.standalone2:%s', '', '', 0, '2026-12-15 01:26:05.344916+00', '2026-12-15 01:26:05.344916+00', '', NULL, '', '{"flags": "c-format", "po_msgid": "Copying %s to %s", "po_entry_index": "0"}');
INSERT INTO public.translation_units (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, source_code_identity, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('e1898dea-5dac-43bd-a03e-22e96de73154', 'Ready', 'Ready', 'ready', 'v1|', 1, NULL, 'en', 'de', 'new', '', '', '', '', '', 0, '2026-12-15 01:26:05.344916+00', '2026-12-15 01:26:05.344916+00', '', NULL, '', '{"po_msgid": "Ready", "po_entry_index": "1"}');
INSERT INTO public.translation_units (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, source_code_identity, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('53dedd39-2639-478f-9c9b-89aa24cd5226', 'po-2', 'Open', 'open', 'v1|', 1, NULL, 'en', 'de', 'new', '', '', '', '', '', 0, '2026-12-15 01:26:05.344916+00', '2026-12-15 01:26:05.344916+00', '', NULL, '', '{"po_msgid": "Open", "po_msgctxt": "menu", "po_entry_index": "2"}');
INSERT INTO public.translation_units (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, source_code_identity, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('bcabca32-0fd4-48ab-a3f1-43d983a6c190', 'Open', 'Open', 'open', 'v1|', 1, 'Öffnen', 'en', 'de', 'translated', '', '', '', '', '', 0, '2026-12-15 01:26:05.344916+00', '2026-12-15 01:26:05.344916+00', '', NULL, '', '{"po_msgid": "Open", "po_entry_index": "3"}');
INSERT INTO public.translation_units (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, source_code_identity, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('f80289bd-a6b8-464c-b8e9-9cb9eb624b7b', '%d file', '{PAVIX_P1} file', 'pavix:brace:0:value:any file', 'v1|brace:0:value:any', 1, NULL, 'en', 'de', 'new', '', '', '22:placeholder.standalone2:%d', '', '', 0, '2026-12-15 01:26:05.344916+00', '2026-12-15 01:26:05.344916+00', '%d files', NULL, 'one', '{"flags": "c-format", "po_msgid": "%d file", "gettext_index": "0", "po_entry_index": "4", "po_msgid_plural": "%d files", "_pavix_plural_present": true, "_pavix_plural_extensions": {"gettext_index": "0"}}');
INSERT INTO public.translation_units (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, source_code_identity, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('717e5328-0f59-44fe-ba28-844d30a0f407', '%d file[1]', '{PAVIX_P1} files', 'pavix:brace:0:value:any files', 'v1|brace:0:value:any', 1, NULL, 'en', 'de', 'new', '', '', '22:placeholder.standalone2:%d', '', '', 0, '2026-12-15 01:26:05.344916+00', '2026-12-15 01:26:05.344916+00', '%d files', NULL, 'other', '{"flags": "c-format", "po_msgid": "%d file", "gettext_index": "1", "po_entry_index": "4", "po_msgid_plural": "%d files", "_pavix_plural_present": true, "_pavix_plural_extensions": {"gettext_index": "1"}}');

INSERT INTO public.unit_comments (id, unit_id, source_locale, context, "timestamp", context_key, system, project, creator_id, extensions) VALUES ('2edef823-e30e-4c5e-afda-50ecd0d2ff56', '9d8fac27-494d-4b74-b9cb-4d2e5a624774', 'en', 'Shown in the toolbar', '', '', '', '', '', '{"po_comment_kind": "extracted"}');
INSERT INTO public.unit_comments (id, unit_id, source_locale, context, "timestamp", context_key, system, project, creator_id, extensions) VALUES ('421241e1-1dba-43fc-b1bb-cc8ce12593c9', 'e1898dea-5dac-43bd-a03e-22e96de73154', 'en', 'Shown in the status bar', '', '', '', '', '', '{"po_comment_kind": "extracted"}');

INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('9d8fac27-494d-4b74-b9cb-4d2e5a624774', 'en', 'pavix-ph-1', 'placeholder.standalone', 8, 0, '', '', '', '%s', '{"pavix.placeholder.key": "@0", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P1}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "1", "pavix.placeholder.value_type": "string"}', true);
INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('9d8fac27-494d-4b74-b9cb-4d2e5a624774', 'en', 'pavix-ph-2', 'placeholder.standalone', 14, 1, '', '', '', '%s', '{"pavix.placeholder.key": "@1", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P2}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "2", "pavix.placeholder.value_type": "string"}', true);
INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('f80289bd-a6b8-464c-b8e9-9cb9eb624b7b', 'en', 'pavix-ph-1', 'placeholder.standalone', 0, 0, '', '', '', '%d', '{"pavix.placeholder.key": "@0", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P1}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "1", "pavix.placeholder.value_type": "integer"}', true);
INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('717e5328-0f59-44fe-ba28-844d30a0f407', 'en', 'pavix-ph-1', 'placeholder.standalone', 0, 0, '', '', '', '%d', '{"pavix.placeholder.key": "@0", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P1}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "1", "pavix.placeholder.value_type": "integer"}', true);

ALTER TABLE ONLY public._pavix_meta
    ADD CONSTRAINT _pavix_meta_pkey PRIMARY KEY (key);

ALTER TABLE ONLY public.segment_parts
    ADD CONSTRAINT segment_parts_pkey PRIMARY KEY (unit_id, source_locale, is_source, "position");

ALTER TABLE ONLY public.translation_units
    ADD CONSTRAINT translation_units_pkey PRIMARY KEY (id);

ALTER TABLE ONLY public.unit_comments
    ADD CONSTRAINT unit_comments_pkey PRIMARY KEY (id);

ALTER TABLE ONLY public.unit_tags
    ADD CONSTRAINT unit_tags_pkey PRIMARY KEY (unit_id, source_locale, tag_id, is_source);

ALTER TABLE ONLY public.translation_units
    ADD CONSTRAINT uq_translation_units_dedup UNIQUE (source_hash, target_hash, source_locale, target_locale, context_hash);

ALTER TABLE ONLY public.translation_units
    ADD CONSTRAINT uq_translation_units_identity UNIQUE (id, source_locale);

CREATE INDEX idx_segment_parts_unit ON public.segment_parts USING btree (unit_id, source_locale);

CREATE INDEX idx_tu_domain ON public.translation_units USING btree (domain) WHERE (domain <> ''::text);

CREATE INDEX idx_tu_ice ON public.translation_units USING btree (source_hash, context_hash);

CREATE INDEX idx_tu_locale ON public.translation_units USING btree (source_locale, target_locale);

CREATE INDEX idx_tu_match_exact ON public.translation_units USING btree (md5(source_match_text), placeholder_signature, source_locale, target_locale);

CREATE INDEX idx_tu_match_ice ON public.translation_units USING btree (md5(((((source_match_text || '|'::text) || lower(previous_source)) || '|'::text) || lower(next_source))), placeholder_signature, source_locale, target_locale);

CREATE INDEX idx_tu_match_source_trgm ON public.translation_units USING gin (source_match_text public.gin_trgm_ops);

CREATE INDEX idx_tu_placeholder_reindex ON public.translation_units USING btree (placeholder_index_version, source_locale, id) WHERE (placeholder_index_version < 1);

CREATE INDEX idx_tu_project ON public.translation_units USING btree (project) WHERE (project <> ''::text);

CREATE INDEX idx_tu_source_hash ON public.translation_units USING btree (source_hash);

CREATE INDEX idx_tu_source_trgm ON public.translation_units USING gin (source_text public.gin_trgm_ops);

CREATE INDEX idx_unit_comments_unit ON public.unit_comments USING btree (unit_id, source_locale);

CREATE INDEX idx_unit_tags_unit ON public.unit_tags USING btree (unit_id, source_locale);

ALTER TABLE ONLY public.segment_parts
    ADD CONSTRAINT segment_parts_unit_id_source_locale_fkey FOREIGN KEY (unit_id, source_locale) REFERENCES public.translation_units(id, source_locale) ON DELETE CASCADE;

ALTER TABLE ONLY public.unit_comments
    ADD CONSTRAINT unit_comments_unit_id_source_locale_fkey FOREIGN KEY (unit_id, source_locale) REFERENCES public.translation_units(id, source_locale) ON DELETE CASCADE;

ALTER TABLE ONLY public.unit_tags
    ADD CONSTRAINT unit_tags_unit_id_source_locale_fkey FOREIGN KEY (unit_id, source_locale) REFERENCES public.translation_units(id, source_locale) ON DELETE CASCADE;
